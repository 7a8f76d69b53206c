// The smallest program on pelk: load a blueprint, build it, step it and print
// where every solid is.
//
//   hello_pelk [FILE [BLUEPRINT]]      (defaults: hello.xml, hello)
#include <pelk/pelk.h>

#include <cstdio>
#include <memory>
#include <string>

int main(int argc, char** argv) {
    const std::string file = argc > 1 ? argv[1] : "hello.xml";
    const std::string name = argc > 2 ? argv[2] : "hello";

    // Problems in the file are reported on standard output; whatever could
    // be read is built.
    pelk::BlueprintManager& blueprints = pelk::BlueprintManager::getInstance();
    blueprints.loadFile(file);
    const pelk::Blueprint blueprint = blueprints.getBlueprint(name);

    std::unique_ptr<pelk::Simulator> world(
        pelk::createSimulator(pelk::Vec3(0.0F, -9.81F, 0.0F), 0.01F));
    const pelk::BlueprintInstance scene = world->instantiateBlueprint(blueprint);

    // advance runs at most ten fixed steps per call (it is meant for a frame's
    // time), so a longer stretch is handed over one step's time at a time.
    const float stepSize = world->getStepSize();
    for (int report = 0; report <= 6; ++report) {
        for (const auto& [solidName, entry] : scene.solids) {
            const pelk::Solid& solid = *entry.solid;
            const pelk::Point3 p = solid.getPosition();
            const char* state = solid.isStatic() ? " static" : (solid.isAsleep() ? " asleep" : "");
            std::printf("t=%.1f %-6s %7.3f %7.3f %7.3f%s\n", report * 0.5, solidName.c_str(), p.x,
                        p.y, p.z, state);
        }
        for (int step = 0; step < 50; ++step) {
            world->advance(stepSize);
        }
    }
    return scene.solids.empty() ? 1 : 0;
}
