#pragma once

// The whole public interface of the physics layer. Applications create their
// simulator with createSimulator (on the engine PELK_ENGINE names, or on one
// they pick) and work through the engine-neutral classes; nothing here
// exposes the ODE or the Bullet backend.

// Values and description records
#include "pelk/blueprint/JointData.h"
#include "pelk/blueprint/ShapeData.h"
#include "pelk/blueprint/SolidData.h"
#include "pelk/log/SourceLocation.h"
#include "pelk/math/AngleUnits.h"
#include "pelk/math/Matrix44.h"
#include "pelk/math/Point3.h"
#include "pelk/math/Quaternion.h"
#include "pelk/math/Vec3.h"
#include "pelk/world/Material.h"

// Blueprints
#include "pelk/blueprint/Blueprint.h"
#include "pelk/blueprint/BlueprintChecker.h"
#include "pelk/blueprint/BlueprintManager.h"
#include "pelk/blueprint/BlueprintSaver.h"
#include "pelk/blueprint/SaveReport.h"

// Simulation
#include "pelk/blueprint/BlueprintInstance.h"
#include "pelk/blueprint/SolidEntry.h"
#include "pelk/world/CompactHeap.h"
#include "pelk/world/ContactEvent.h"
#include "pelk/world/DestructionListener.h"
#include "pelk/world/PhysicsEngine.h"
#include "pelk/world/PhysicsListener.h"
#include "pelk/world/RayHit.h"
#include "pelk/world/RootSpace.h"
#include "pelk/world/Simulator.h"
#include "pelk/world/SimulatorOptions.h"
#include "pelk/world/Solid.h"
#include "pelk/world/SolverQuality.h"
#include "pelk/world/Space.h"
#include "pelk/world/ThreadCount.h"
#include "pelk/world/TimedForce.h"

// Recording and rewinding
#include "pelk/state/EngineState.h"
#include "pelk/state/RecorderPart.h"
#include "pelk/state/RestoreReport.h"
#include "pelk/state/SimulatorClock.h"
#include "pelk/state/SimulatorState.h"
#include "pelk/state/StateRecorder.h"
#include "pelk/world/StepListener.h"

// Joints
#include "pelk/joints/BallJoint.h"
#include "pelk/joints/FixedJoint.h"
#include "pelk/joints/Hinge2Joint.h"
#include "pelk/joints/HingeJoint.h"
#include "pelk/joints/Joint.h"
#include "pelk/joints/SliderJoint.h"
#include "pelk/joints/UniversalJoint.h"

// Motors
#include "pelk/math/AngleBetween.h"
#include "pelk/motors/Motor.h"
#include "pelk/motors/ServoMode.h"
#include "pelk/motors/ServoMotor.h"
#include "pelk/motors/SpringKind.h"
#include "pelk/motors/SpringMotor.h"

// Diagnostics
#include "pelk/blueprint/Diagnostic.h"
#include "pelk/debug/DebugColour.h"
#include "pelk/debug/DebugDraw.h"
#include "pelk/debug/DebugDrawFlags.h"
#include "pelk/debug/StepStatistics.h"
#include "pelk/log/Log.h"
#include "pelk/log/LogRecord.h"
