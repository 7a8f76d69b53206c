#pragma once

// The whole public interface of the physics layer. Applications create their
// simulator with createSimulator (on the engine PELK_ENGINE names, or on one
// they pick) and work through the engine-neutral classes; nothing here
// exposes the ODE or the Bullet backend.

// Values and description records
#include "pelk/JointData.h"
#include "pelk/Material.h"
#include "pelk/Matrix44.h"
#include "pelk/Point3.h"
#include "pelk/Quaternion.h"
#include "pelk/ShapeData.h"
#include "pelk/SolidData.h"
#include "pelk/SourceLocation.h"
#include "pelk/Vec3.h"

// Blueprints
#include "pelk/Blueprint.h"
#include "pelk/BlueprintChecker.h"
#include "pelk/BlueprintManager.h"

// Simulation
#include "pelk/BlueprintInstance.h"
#include "pelk/CompactHeap.h"
#include "pelk/ContactEvent.h"
#include "pelk/DestructionListener.h"
#include "pelk/PhysicsEngine.h"
#include "pelk/PhysicsListener.h"
#include "pelk/RayHit.h"
#include "pelk/Simulator.h"
#include "pelk/Solid.h"
#include "pelk/SolidEntry.h"
#include "pelk/SolverQuality.h"
#include "pelk/Space.h"
#include "pelk/TimedForce.h"

// Recording and rewinding
#include "pelk/EngineState.h"
#include "pelk/RestoreReport.h"
#include "pelk/SimulatorClock.h"
#include "pelk/SimulatorState.h"
#include "pelk/StepListener.h"

// Joints
#include "pelk/BallJoint.h"
#include "pelk/FixedJoint.h"
#include "pelk/Hinge2Joint.h"
#include "pelk/HingeJoint.h"
#include "pelk/Joint.h"
#include "pelk/SliderJoint.h"
#include "pelk/UniversalJoint.h"

// Motors
#include "pelk/AngleBetween.h"
#include "pelk/Motor.h"
#include "pelk/ServoMode.h"
#include "pelk/ServoMotor.h"
#include "pelk/SpringKind.h"
#include "pelk/SpringMotor.h"

// Diagnostics
#include "pelk/Diagnostic.h"
#include "pelk/DebugColour.h"
#include "pelk/DebugDraw.h"
#include "pelk/DebugDrawFlags.h"
#include "pelk/Log.h"
#include "pelk/LogRecord.h"
#include "pelk/StepStatistics.h"
