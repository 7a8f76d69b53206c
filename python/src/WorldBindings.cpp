/*
 * Exposes World to Python through pybind11 as pelk.World, with pelk.State for captured moments and
 * pelk.Contacts for a step's contact points. Nearly every call that reads or changes the simulator
 * goes through Access, which takes the world's mutex (waiting without the GIL) and raises
 * ValueError on a closed world. step() instead gives up the GIL around World::stepFor in slices
 * and checks for Ctrl+C between slices. Reads copy each solid's values into new numpy arrays whose
 * rows follow names(); writes run inside changeSolid, and the layer's messages are handed on once
 * the world's lock is released.
 */
#include <array>
#include <chrono>
#include <cmath>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include "Bindings.h"
#include "World.h"

namespace py = pybind11;

namespace pelkpy {

namespace {

// How long a step call runs without the GIL before it looks for Ctrl+C.
constexpr std::chrono::milliseconds kStepSlice{50};

// Shared by Access and step(), so both ways of meeting a closed world raise ValueError with the
// same words.
const char* const kClosed = "the world is closed";

// One moment of a world, as World.capture takes it.
struct CapturedState {
    // A shared_ptr, so copies of a CapturedState share one SimulatorState instead of copying every
    // solid's data.
    std::shared_ptr<pelk::SimulatorState> state;
    // Checked by restore() against World::serial(), which no other world of the process has, so a
    // state from a different world is refused before the engine sees it.
    std::uint64_t worldSerial = 0;
    // Kept beside the engine's state because the running contact count lives in World, not in the
    // simulator; restore() puts it back only when the engine accepts the state.
    long long contactsMade = 0;
};

// The last step's contact points, as World.contacts gives them.
struct Contacts {
    py::array_t<double> points;
    py::array_t<double> normals;
    py::array_t<double> depths;
    py::list solids;
    py::list others;
    // The number of contacts, kept apart from the arrays so that __len__ needs no numpy call.
    size_t count = 0;
};

// Holds the world's lock, waiting for it without the GIL, so that a call made
// while another thread steps this world waits for that step and lets every
// other thread go on meanwhile.
class Access {
public:
    // Tries the lock first, so the GIL is released only when another thread actually holds this
    // world.
    explicit Access(World& world) : lock_(world.mutex(), std::try_to_lock) {
        if (!lock_.owns_lock()) {
            // Releasing the GIL lets the stepping thread's caller and every other Python thread
            // run while this one waits; it is taken back when this scope ends, before the closed
            // check.
            const py::gil_scoped_release release;
            lock_.lock();
        }
        // Checked only after the lock is held, because close() clears the simulator under the same
        // mutex. If this throws, lock_ is already built, so unwinding unlocks it.
        if (world.isClosed()) {
            throw py::value_error(kClosed);
        }
    }

private:
    std::unique_lock<std::mutex> lock_;
};

// Throws KeyError for an unknown name; the message names the blueprint, since names are only
// unique within one. Callers hold Access, so the solid stays alive while they use it.
pelk::Solid& solidNamed(const World& world, const std::string& name) {
    const long index = world.indexOf(name);
    if (index < 0) {
        throw py::key_error("no solid named '" + name + "' in blueprint '" + world.blueprintName() +
                            "'");
    }
    return *world.solids()[static_cast<size_t>(index)];
}

// Narrows to float before the check, so a double that overflows float, such as 1e39, becomes inf
// and is refused as well as NaN and inf given directly.
pelk::Vec3 finiteVector(const std::array<double, 3>& xyz, const char* what) {
    const pelk::Vec3 v(static_cast<float>(xyz[0]), static_cast<float>(xyz[1]),
                       static_cast<float>(xyz[2]));
    if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z)) {
        throw py::value_error(std::string(what) + " must be three finite numbers (x, y, z)");
    }
    return v;
}

// The array's cells are left unset; every caller writes each one before handing the array to
// Python.
py::array_t<double> table(size_t rows, size_t columns) {
    return py::array_t<double>({static_cast<py::ssize_t>(rows), static_cast<py::ssize_t>(columns)});
}

// `read` must return something with x, y and z fields. Row i is solids()[i], which matches
// names()[i]; a world with no solids gives a (0, 3) array.
template <typename Read>
py::array_t<double> threeColumns(World& world, Read read) {
    const Access access(world);
    const std::vector<pelk::Solid*>& solids = world.solids();
    py::array_t<double> out = table(solids.size(), 3);
    auto cells = out.mutable_unchecked<2>();
    for (size_t i = 0; i < solids.size(); ++i) {
        const auto v = read(*solids[i]);
        cells(i, 0) = v.x;
        cells(i, 1) = v.y;
        cells(i, 2) = v.z;
    }
    return out;
}

// A negative n is refused before anything runs; n of 0 returns at once and does not touch the
// world, so it raises nothing even on a closed world.
void step(World& world, long long n) {
    if (n < 0) {
        throw py::value_error("n must be 0 or more, not " + std::to_string(n));
    }
    long long done = 0;
    // Each pass makes at most one slice's worth of steps. With 1 ms steps and n = 1000, the first
    // stepFor returns after about 50 steps; then done is 50 and the next pass asks for the
    // remaining 950.
    while (done < n) {
        long long made = 0;
        {
            // The GIL is let go only around stepFor, which takes the world's lock itself; other
            // Python threads run meanwhile, and Access calls on this world wait for the slice.
            const py::gil_scoped_release release;
            made = world.stepFor(n - done, kStepSlice);
        }
        // Runs with the GIL held again and after stepFor has given back the world's lock, so the
        // messages of a slice are handed on even when the call then raises.
        forwardLayerMessages();
        // stepFor is always asked for at least one step here and makes one unless the simulator is
        // gone, so 0 means another thread closed the world.
        if (made == 0) {
            throw py::value_error(kClosed);
        }
        done += made;
        // A Python signal handler that raised (KeyboardInterrupt for Ctrl+C) leaves its exception
        // set; error_already_set carries it out. Steps already made stay made.
        if (PyErr_CheckSignals() != 0) {
            throw py::error_already_set();
        }
    }
}

Contacts contactsOf(World& world) {
    const Access access(world);
    const pelk::Simulator& simulator = world.simulator();
    // The events belong to the last step and exist only when recording was on during it; turning
    // it on now does not bring back earlier contacts.
    if (!simulator.isContactRecording()) {
        throw py::value_error(
            "contact recording is off: set world.record_contacts = True (or load with "
            "record_contacts=True), then step");
    }
    // Read under Access, so the next step cannot replace this list while it is copied.
    const std::vector<pelk::ContactEvent>& events = simulator.getContacts();
    Contacts c;
    c.count = events.size();
    c.points = table(events.size(), 3);
    c.normals = table(events.size(), 3);
    c.depths = py::array_t<double>(static_cast<py::ssize_t>(events.size()));
    auto points = c.points.mutable_unchecked<2>();
    auto normals = c.normals.mutable_unchecked<2>();
    auto depths = c.depths.mutable_unchecked<1>();
    for (size_t i = 0; i < events.size(); ++i) {
        const pelk::ContactEvent& e = events[i];
        points(i, 0) = e.point.x;
        points(i, 1) = e.point.y;
        points(i, 2) = e.point.z;
        normals(i, 0) = e.normal.x;
        normals(i, 1) = e.normal.y;
        normals(i, 2) = e.normal.z;
        depths(i) = e.depth;
        // nameOf gives an empty string for a solid this world does not index, so a contact with
        // such a solid still has an entry in both lists and the rows stay aligned.
        c.solids.append(world.nameOf(e.solid));
        c.others.append(world.nameOf(e.otherSolid));
    }
    return c;
}

py::dict restore(World& world, const CapturedState& captured) {
    // Compared before taking the lock: a wrong state raises without waiting on a step in another
    // thread.
    if (captured.worldSerial != world.serial()) {
        throw py::value_error(
            "this state was captured from another world; a state goes back only into the world "
            "that captured it");
    }
    pelk::RestoreReport report;
    {
        const Access access(world);
        // The lock is held only while the engine takes the state; the report is copied out so it
        // can be read after Access is gone.
        report = world.simulator().restoreState(*captured.state);
        // The contact count goes back only with an accepted state; after a refusal the world and
        // its count are left as they were.
        if (report.restored) {
            world.setContactsMade(captured.contactsMade);
        }
    }
    // Handed on before the refusal is raised, so the log 'pelk' already holds the layer's reason
    // when ValueError reaches Python.
    forwardLayerMessages();
    if (!report.restored) {
        throw py::value_error("the world refused the state (see the log 'pelk' for why)");
    }
    py::dict out;
    out["solids_gone"] = report.solidsGone;
    out["joints_gone"] = report.jointsGone;
    out["motors_gone"] = report.motorsGone;
    out["solids_newer"] = report.solidsNewer;
    out["joints_newer"] = report.jointsNewer;
    out["motors_newer"] = report.motorsNewer;
    return out;
}

std::string describe(World& world) {
    // A closed world is described without Access, which would raise; the blueprint name stays
    // after close().
    if (world.isClosed()) {
        return "<pelk.World '" + world.blueprintName() + "' (closed)>";
    }
    const Access access(world);
    char time[32];
    // Formatted into a fixed buffer with three decimals, e.g. 1.23456 gives "1.235".
    std::snprintf(time, sizeof time, "%.3f", world.simulator().getSimulatedTime());
    return "<pelk.World '" + world.blueprintName() + "' from " + world.filename() + " on " +
           pelk::engineName(world.engine()) + ": " + std::to_string(world.names().size()) +
           " solids, t=" + time + " s>";
}

// Runs `change` on the named solid with the world's lock held, then hands on
// what the layer said about it.
template <typename Change>
void changeSolid(World& world, const std::string& name, Change change) {
    {
        const Access access(world);
        // solidNamed runs inside the lock, so a KeyError leaves through the unwinding of Access
        // and forwardLayerMessages is then skipped.
        change(solidNamed(world, name));
    }
    forwardLayerMessages();
}

}  // namespace

// Registers the three classes on the module. State and Contacts have no constructor exposed, so
// Python gets them only from capture() and contacts().
void bindWorld(py::module_& m) {
    py::class_<CapturedState>(m, "State", R"doc(
One moment of a world, taken by World.capture() and put back by
World.restore(). It holds every solid's pose, velocities and sleep, queued
forces, joint loads, motor targets and what the engine needs to go on
exactly as it would have. A state goes back only into the world that took it.)doc")
        .def_property_readonly(
            "time", [](const CapturedState& s) { return s.state->simulatedTime; },
            "The simulated time of the moment, in seconds.")
        .def_property_readonly(
            "steps", [](const CapturedState& s) { return s.state->stepCount; },
            "The number of steps made up to the moment.")
        .def("__repr__", [](const CapturedState& s) {
            // 96 bytes hold the fixed text, the largest 64-bit step count and the time with three
            // decimals.
            char text[96];
            std::snprintf(text, sizeof text, "<pelk.State after %llu steps, t=%.3f s>",
                          static_cast<unsigned long long>(s.state->stepCount),
                          s.state->simulatedTime);
            return std::string(text);
        });

    py::class_<Contacts>(m, "Contacts", R"doc(
The contact points of a world's last step (World.contacts()). Row i of each
array and item i of each list describe contact i, seen from its first solid:
the normal pushes `solids[i]` away from `others[i]`. A dynamic solid touching a
static one is always the first.)doc")
        .def_readonly("points", &Contacts::points, "(M, 3) float64: where the solids touch.")
        .def_readonly("normals", &Contacts::normals, "(M, 3) float64: unit contact normals.")
        .def_readonly("depths", &Contacts::depths, "(M,) float64: how deep the solids overlap.")
        .def_readonly("solids", &Contacts::solids, "The first solid's name of each contact.")
        .def_readonly("others", &Contacts::others, "The other solid's name of each contact.")
        .def("__len__", [](const Contacts& c) { return c.count; })
        .def("__repr__", [](const Contacts& c) {
            return "<pelk.Contacts: " + std::to_string(c.count) + " points>";
        });

    py::class_<World>(m, "World", R"doc(
A physical world built from one blueprint of a blueprint file.

Make one with World.load(path). The world keeps its solids in a fixed order,
`names`, sorted by name: row i of positions(), orientations(), velocities()
and asleep() belongs to names[i]. Every step is one fixed step of
`step_size` seconds. Closing the world (close(), or leaving a `with` block)
frees it; a closed world raises ValueError.

A world may be used from several threads: step() releases the GIL, and any
other call waits until a step running in another thread is done. ODE worlds
take turns stepping (ODE's solver draws from one random generator in the
process); Bullet worlds step side by side.)doc")
        .def_property_readonly(
            "names", [](const World& w) { return w.names(); },
            "The solids' names, sorted; index i of every array belongs to names[i].")
        .def("__len__", [](const World& w) { return w.names().size(); })
        .def(
            "index",
            [](const World& w, const std::string& name) {
                // Called only for its KeyError; the index is then looked up again and returned.
                solidNamed(w, name);
                return w.indexOf(name);
            },
            py::arg("name"), "The row of the solid `name` in the arrays; KeyError if none.")
        .def("step", &step, py::arg("n") = 1, R"doc(
Makes n fixed steps (one by default). The GIL is released meanwhile, so
other Python threads run, and Ctrl+C stops the call between two steps.)doc")
        .def_property_readonly(
            "time",
            [](World& w) {
                const Access access(w);
                return w.simulator().getSimulatedTime();
            },
            "Simulated seconds: the sum of the steps made.")
        .def_property_readonly(
            "steps",
            [](World& w) {
                const Access access(w);
                return w.simulator().getStepCount();
            },
            "The number of steps made.")
        .def_property_readonly(
            "step_size",
            [](World& w) {
                const Access access(w);
                return static_cast<double>(w.simulator().getStepSize());
            },
            "The length of one step, in seconds.")
        .def_property_readonly(
            "gravity",
            [](World& w) {
                const Access access(w);
                const pelk::Vec3 g = w.simulator().getGravity();
                return py::make_tuple(g.x, g.y, g.z);
            },
            "Gravity as (x, y, z), in units per second squared.")
        .def_property_readonly(
            "engine", [](const World& w) { return std::string(pelk::engineName(w.engine())); },
            "'ode' or 'bullet'.")
        .def_property_readonly(
            "blueprint", [](const World& w) { return w.blueprintName(); },
            "The name of the blueprint the world was built from.")
        .def_property_readonly(
            "file", [](const World& w) { return w.filename(); },
            "The file the blueprint was read from (the name given with text).")
        .def_property_readonly(
            "diagnostics",
            [](const World& w) {
                py::list list;
                for (const pelk::Diagnostic& d : w.findings()) {
                    list.append(diagnosticDict(d));
                }
                return list;
            },
            "What loading found in the blueprint file, as pelk.check() gives it.")
        .def(
            "positions",
            [](World& w) {
                // The only reader built on threeColumns with getPosition; velocities and
                // angular_velocities below use the same helper with other getters.
                return threeColumns(w, [](const pelk::Solid& s) { return s.getPosition(); });
            },
            "Every solid's position: an (N, 3) float64 array, rows in the order of `names`.")
        .def(
            "orientations",
            [](World& w) {
                const Access access(w);
                const std::vector<pelk::Solid*>& solids = w.solids();
                // Four columns in the order w, x, y, z, so threeColumns, which writes x, y, z,
                // cannot serve here.
                py::array_t<double> out = table(solids.size(), 4);
                auto cells = out.mutable_unchecked<2>();
                for (size_t i = 0; i < solids.size(); ++i) {
                    const pelk::Quaternion q = solids[i]->getOrientation();
                    cells(i, 0) = q.w;
                    cells(i, 1) = q.x;
                    cells(i, 2) = q.y;
                    cells(i, 3) = q.z;
                }
                return out;
            },
            "Every solid's orientation as a unit quaternion (w, x, y, z): an (N, 4) float64 "
            "array.")
        .def(
            "velocities",
            [](World& w) {
                return threeColumns(
                    w, [](const pelk::Solid& s) { return s.getWorldLinearVelocity(); });
            },
            "Every solid's linear velocity in world axes: an (N, 3) float64 array.")
        .def(
            "angular_velocities",
            [](World& w) {
                return threeColumns(
                    w, [](const pelk::Solid& s) { return s.getWorldAngularVelocity(); });
            },
            "Every solid's angular velocity in world axes, in degrees per second: an (N, 3) "
            "float64 array.")
        .def(
            "masses",
            [](World& w) {
                const Access access(w);
                const std::vector<pelk::Solid*>& solids = w.solids();
                py::array_t<double> out(static_cast<py::ssize_t>(solids.size()));
                auto cells = out.mutable_unchecked<1>();
                for (size_t i = 0; i < solids.size(); ++i) {
                    cells(i) = solids[i]->getMass();
                }
                return out;
            },
            "Every solid's mass: an (N,) float64 array (0 for static solids).")
        .def(
            "asleep",
            [](World& w) {
                const Access access(w);
                const std::vector<pelk::Solid*>& solids = w.solids();
                // A numpy bool array, not float64 like the other per-solid arrays.
                py::array_t<bool> out(static_cast<py::ssize_t>(solids.size()));
                auto cells = out.mutable_unchecked<1>();
                for (size_t i = 0; i < solids.size(); ++i) {
                    cells(i) = solids[i]->isAsleep();
                }
                return out;
            },
            "Whether each solid is asleep (resting, left out of the solver): an (N,) bool "
            "array.")
        .def(
            "set_position",
            [](World& w, const std::string& name, const std::array<double, 3>& xyz) {
                // The vector is checked before any lock is taken, so bad input raises without
                // waiting on a running step.
                const pelk::Vec3 p = finiteVector(xyz, "a position");
                changeSolid(w, name, [&p](pelk::Solid& s) { s.setPosition(p.x, p.y, p.z); });
            },
            py::arg("name"), py::arg("xyz"),
            "Moves the solid `name` to the position (x, y, z); it keeps its orientation.")
        .def(
            "set_velocity",
            [](World& w, const std::string& name, const std::array<double, 3>& xyz) {
                const pelk::Vec3 v = finiteVector(xyz, "a velocity");
                changeSolid(w, name, [&v](pelk::Solid& s) { s.setWorldLinearVelocity(v); });
            },
            py::arg("name"), py::arg("xyz"),
            "Gives the solid `name` the linear velocity (x, y, z) in world axes.")
        .def(
            "apply_force",
            [](World& w, const std::string& name, const std::array<double, 3>& xyz,
               const py::object& seconds) {
                const pelk::Vec3 f = finiteVector(xyz, "a force");
                // Negative stands for one step only; any value the caller gives must be above 0,
                // so it can never be mistaken for that marker.
                float duration = -1.0f;  // the layer's "exactly one step"
                if (!seconds.is_none()) {
                    // A non-number raises pybind11's cast error. A positive value too small for
                    // float, such as 1e-50, becomes 0 and is refused by the check below.
                    duration = seconds.cast<float>();
                    if (!std::isfinite(duration) || duration <= 0.0f) {
                        throw py::value_error("seconds must be a finite number above 0, or None");
                    }
                }
                changeSolid(w, name,
                            [&f, duration](pelk::Solid& s) { s.pushWorldForce(f, duration); });
            },
            py::arg("name"), py::arg("xyz"), py::arg("seconds"), R"doc(
Pushes the solid `name` with the force (x, y, z), in world axes at its centre
of mass, for the next `seconds` of simulated time (None: the next step only).
The last step it overlaps gets the share of its impulse that is left.)doc")
        .def(
            "capture",
            [](World& w) {
                // The whole state, serial and count are taken under one lock, so no step of
                // another thread falls between them.
                const Access access(w);
                CapturedState captured;
                captured.state = std::make_shared<pelk::SimulatorState>();
                w.simulator().captureState(*captured.state);
                // Ties the State to this world; restore() compares this field before anything
                // else.
                captured.worldSerial = w.serial();
                captured.contactsMade = w.contactsMade();
                return captured;
            },
            "Takes the world's present moment as a State, for restore().")
        .def("restore", &restore, py::arg("state"), R"doc(
Puts the world back to a moment capture() took from it. The steps after a
restore repeat those after the capture exactly (on ODE bit for bit), as long
as nothing was destroyed in between: a joint broken since stays broken. Returns
what could not come back, as counts: solids_gone, joints_gone, motors_gone,
and objects made since (solids_newer, ...).)doc")
        .def_property(
            "record_contacts",
            [](World& w) {
                const Access access(w);
                return w.simulator().isContactRecording();
            },
            [](World& w, bool on) {
                // Changed under the lock so it never switches in the middle of a step running in
                // another thread.
                const Access access(w);
                w.simulator().setContactRecording(on);
            },
            "Whether each step keeps its contact points for contacts() (off by default: it "
            "costs a few per cent of a step).")
        .def("contacts", &contactsOf, R"doc(
The contact points the last step made, as a Contacts object: points, normals
and depths as numpy arrays, and the two solids' names. Needs record_contacts
on before that step; raises ValueError otherwise.)doc")
        .def_property_readonly(
            "contacts_made",
            [](World& w) {
                const Access access(w);
                return w.contactsMade();
            },
            "Contact points the engine made in all steps so far (no recording needed).")
        .def_property_readonly(
            "joints",
            [](World& w) {
                const Access access(w);
                return w.jointsBuilt();
            },
            "The number of joints the blueprint built.")
        .def_property_readonly(
            "joints_broken",
            [](World& w) {
                const Access access(w);
                // Built joints less those the simulator holds now: 5 built and 3 left gives 2.
                return w.jointsBroken();
            },
            "How many of them have broken.")
        .def(
            "close",
            [](World& w) {
                // The GIL is given up first, because close() waits for the world's lock, which a
                // step in another thread may hold, and for the exclusive pass.
                const py::gil_scoped_release release;
                w.close();
            },
            "Frees the world. Further use raises ValueError; closing again does nothing.")
        .def_property_readonly(
            "closed", [](const World& w) { return w.isClosed(); }, "Whether close() was called.")
        .def("__enter__", [](py::object self) { return self; })
        .def("__exit__", [](World& w, const py::args&) { w.close(); })
        .def("__repr__", &describe);
}

}  // namespace pelkpy
