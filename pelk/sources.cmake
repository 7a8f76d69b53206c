# The physics layer's files, listed once for the library and for the fuzzer
# (which compiles them itself with its instrumentation). Each list is one
# build target: the engine-neutral core, each backend, and the factory that
# picks a backend (the only file outside a backend that knows both engines).

# Appends the files named after `folder` (a folder below this file's) to the list
# `var`.
function(pelk_files var folder)
    list(TRANSFORM ARGN PREPEND ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/${folder}/)
    set(${var} ${${var}} ${ARGN} PARENT_SCOPE)
endfunction()

set(PELK_PUBLIC_HEADERS)
pelk_files(PELK_PUBLIC_HEADERS include/pelk pelk.h)
pelk_files(PELK_PUBLIC_HEADERS include/pelk/blueprint
    Blueprint.h BlueprintChecker.h BlueprintInstance.h BlueprintManager.h BlueprintSaver.h
    Diagnostic.h JointData.h SaveReport.h ShapeData.h SolidData.h SolidEntry.h)
pelk_files(PELK_PUBLIC_HEADERS include/pelk/debug
    DebugColour.h DebugDraw.h DebugDrawFlags.h StepStatistics.h)
pelk_files(PELK_PUBLIC_HEADERS include/pelk/joints
    BallJoint.h FixedJoint.h Hinge2Joint.h HingeJoint.h Joint.h SliderJoint.h UniversalJoint.h)
pelk_files(PELK_PUBLIC_HEADERS include/pelk/log Log.h LogRecord.h SourceLocation.h)
pelk_files(PELK_PUBLIC_HEADERS include/pelk/math
    AngleBetween.h AngleUnits.h Matrix44.h Point3.h Quaternion.h Vec3.h)
pelk_files(PELK_PUBLIC_HEADERS include/pelk/motors
    Motor.h ServoMode.h ServoMotor.h SpringKind.h SpringMotor.h)
pelk_files(PELK_PUBLIC_HEADERS include/pelk/state
    EngineState.h RecorderPart.h RestoreReport.h SimulatorClock.h SimulatorState.h StateRecorder.h)
pelk_files(PELK_PUBLIC_HEADERS include/pelk/world
    CompactHeap.h ContactEvent.h DestructionListener.h Material.h PhysicsEngine.h PhysicsListener.h
    RayHit.h RootSpace.h Simulator.h SimulatorOptions.h Solid.h SolverQuality.h Space.h
    StepListener.h ThreadCount.h TimedForce.h)

set(PELK_CORE_SOURCES)
pelk_files(PELK_CORE_SOURCES math
    AngleBetween.cpp Identity.h Matrix44.cpp Orientation.h Point3.cpp)
pelk_files(PELK_CORE_SOURCES world
    CompactHeap.cpp EngineSimulator.cpp EngineSimulator.h EngineSolid.cpp EngineSolid.h
    PhysicsEngine.cpp RootSpace.cpp SimulatorOptions.cpp Solid.cpp ThreadCount.cpp)
pelk_files(PELK_CORE_SOURCES joints
    AxisJoint.cpp AxisJoint.h AxisSetting.h Joint.cpp JointNames.cpp JointNames.h)
pelk_files(PELK_CORE_SOURCES motors
    JointServoMotor.cpp JointServoMotor.h ServoMotor.cpp SpringMotor.cpp)
pelk_files(PELK_CORE_SOURCES blueprint
    Blueprint.cpp BlueprintChecker.cpp BlueprintDocument.cpp BlueprintDocument.h
    BlueprintKeywords.h BlueprintManager.cpp BlueprintRules.cpp BlueprintRules.h
    BlueprintSchema.cpp BlueprintSchema.h CheckFindings.cpp CheckFindings.h Diagnostic.cpp
    ReaderFindings.cpp ReaderFindings.h ValueKey.h)
pelk_files(PELK_CORE_SOURCES blueprint/writer
    BlueprintEdits.cpp BlueprintEdits.h BlueprintSaver.cpp BlueprintText.cpp BlueprintText.h
    ElementValues.cpp ElementValues.h)
pelk_files(PELK_CORE_SOURCES xml
    NearestWord.cpp NearestWord.h XmlNesting.cpp XmlNesting.h XmlPath.cpp XmlPath.h XmlSpans.cpp
    XmlSpans.h)
pelk_files(PELK_CORE_SOURCES state SimulatorCapture.cpp SimulatorState.cpp StateRecorder.cpp)
pelk_files(PELK_CORE_SOURCES debug
    DebugDraw.cpp DebugGeometry.cpp DebugGeometry.h SimulatorDebugDraw.cpp)
pelk_files(PELK_CORE_SOURCES log
    Log.cpp LogLocator.h LogScope.cpp LogScope.h MessageText.cpp MessageText.h)
pelk_files(PELK_CORE_SOURCES rules
    ContactDecision.h ContactPush.h ContactRule.cpp ContactRule.h ContactSide.h ContactSurface.h
    Finite.h JointAxis.cpp JointAxis.h ShapeInput.cpp ShapeInput.h SimulatorInput.cpp
    SimulatorInput.h SolidInput.cpp SolidInput.h SolverIterations.h)

set(PELK_ODE_SOURCES)
pelk_files(PELK_ODE_SOURCES ode
    ODEBodyRecord.h ODEIdleRule.h ODEServoMotor.cpp ODEServoMotor.h ODEShapeData.h ODESimulator.cpp
    ODESimulator.h ODESimulatorJoints.cpp ODESimulatorState.cpp ODESolid.cpp ODESolid.h
    ODESpace.cpp ODESpace.h ODESpaceKind.cpp ODEThreadPool.cpp ODEThreadPool.h ODESpaceKind.h
    ODEState.cpp ODEState.h ODEWorldShare.h)
pelk_files(PELK_ODE_SOURCES ode/index
    Bounds.h BoundsTree.cpp BoundsTree.h ODEIndexEntry.h ODEShapeIndex.cpp ODEShapeIndex.h)
pelk_files(PELK_ODE_SOURCES ode/joints
    ODEAngularJoint.cpp ODEAngularJoint.h ODEAxisTable.h ODEFixedJoint.cpp ODEFixedJoint.h
    ODEJoint.cpp ODEJoint.h ODESliderJoint.cpp ODESliderJoint.h)

set(PELK_BULLET_SOURCES)
pelk_files(PELK_BULLET_SOURCES bullet
    BulletConvert.h BulletHost.h BulletMass.cpp BulletMass.h BulletShape.cpp BulletShape.h
    BulletSimulator.cpp BulletSimulator.h BulletSimulatorJoints.cpp BulletSimulatorQueries.cpp
    BulletSimulatorState.cpp BulletSleepRule.h BulletSolid.cpp BulletSolid.h BulletSpace.h
    BulletState.cpp BulletState.h BulletWorld.cpp BulletWorld.h)
pelk_files(PELK_BULLET_SOURCES bullet/contacts
    BulletContactRules.cpp BulletContactRules.h BulletContactSolver.h BulletRayContacts.cpp
    BulletRayContacts.h)
pelk_files(PELK_BULLET_SOURCES bullet/joints
    BulletAngularJoint.cpp BulletAngularJoint.h BulletAxisTable.h BulletFixedJoint.cpp
    BulletFixedJoint.h BulletJoint.cpp BulletJoint.h BulletJointLink.h BulletSliderJoint.cpp
    BulletSliderJoint.h)

set(PELK_FACTORY_SOURCES)
pelk_files(PELK_FACTORY_SOURCES factory CreateSimulator.cpp)
