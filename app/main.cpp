#include <cstdlib>
#include <ctime>

#include "app/DemoApplication.h"

// The demo program: one DemoApplication, its render loop, exit code 0 in every
// orderly case (a cancelled configuration dialog included).
int main() {
    std::srand(static_cast<unsigned int>(std::time(nullptr)));
    DemoApplication application;
    return application.run();
}
