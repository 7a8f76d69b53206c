#include "app/demo/program/DemoProgram.h"

// The demo program with the scene manager's additive stencil shadows.
int main(int argc, char** argv) {
    DemoOptions options;
    options.stencilShadows = true;
    return runDemoProgram(argc, argv, options);
}
