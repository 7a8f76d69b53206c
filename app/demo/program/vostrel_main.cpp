#include "app/demo/program/DemoProgram.h"

// The demo program: exit code 0 in every orderly case (a cancelled
// configuration dialog included).
int main(int argc, char** argv) {
    return runDemoProgram(argc, argv, DemoOptions());
}
