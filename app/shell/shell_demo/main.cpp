/*
 * Seeds rand from the clock, then returns the demo application's run result.
 */
#include <cstdlib>
#include <ctime>

#include "app/shell/shell_demo/ShellDemoApplication.h"

int main() {
    std::srand(static_cast<unsigned int>(std::time(nullptr)));
    ShellDemoApplication app;
    return app.run();
}
