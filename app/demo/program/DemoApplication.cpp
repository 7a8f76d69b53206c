/*
 * Assembles the demo: the scene is built from the options, then the frame listener, the sandbox
 * controls and the world editor are made and wired together through callbacks and frame turns. The
 * destructor tears down the editor, then the sandbox, and the scene last as a member.
 */
#include "app/demo/program/DemoApplication.h"

#include <OgreRoot.h>

#include <utility>

#include "app/demo/editing/WorldEditor.h"
#include "app/demo/program/DemoFrameListener.h"
#include "app/demo/sandbox/SandboxControls.h"
#include "app/demo/views/DebugViews.h"
#include "pelk/blueprint/BlueprintChecker.h"

DemoApplication::DemoApplication(DemoOptions options) : scene(std::move(options)) {}

DemoApplication::~DemoApplication() {
    // The sandbox records the simulator's steps: it goes first (after the
    // editor, which speaks through it), then the scene with its entities
    // and simulator.
    editor.reset();
    sandbox.reset();
}

void DemoApplication::createScene() {
    scene.create(sceneManager, camera);
}

void DemoApplication::createFrameListener() {
    auto* listener =
        new DemoFrameListener(window, scene.getPlayer(), scene.getEntities(), scene.getSimulator());
    listener->follow(&scene);
    frameListener = listener;
    root->addFrameListener(frameListener);
    sandbox = std::make_unique<SandboxControls>(scene);
    listener->setSandbox(sandbox.get());
    // After the sandbox's keys and panels: a reset is seen in the same frame.
    editor = std::make_unique<WorldEditor>(scene);
    editor->setAfterSave([this] { sandbox->markBlueprintSeen(); });
    editor->setPanels(listener->getPanels());
    editor->setInspecting([listener] {
        return listener->getDebugViews() != nullptr && listener->getDebugViews()->isInspecting();
    });
    // Added after the sandbox, which setSandbox put in CONTROLS and PANELS; turns of one part run
    // in the order added, so the editor sees a sandbox reset in the same frame and draws after the
    // sandbox's panels.
    listener->addParticipant(FramePart::CONTROLS, *editor);
    listener->addParticipant(FramePart::PANELS, *editor);
    sandbox->setStatusContributor(
        [this](StatusPanel::Line& line) { editor->contributeStatus(line); });
    const std::vector<pelk::Diagnostic>& problems = scene.getStartProblems();
    // Start problems show only when there are any; an error or fatal diagnostic picks the
    // start-error title, warnings alone the milder one.
    if (!problems.empty()) {
        const bool errors = pelk::BlueprintChecker::has(problems, pelk::DIAGNOSTIC_ERROR) ||
                            pelk::BlueprintChecker::has(problems, pelk::DIAGNOSTIC_FATAL);
        sandbox->showProblems(errors ? "The blueprint had errors when the program started"
                                     : "The blueprint has warnings",
                              problems);
    }
}
