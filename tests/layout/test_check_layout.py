#!/usr/bin/env python3
"""check_layout.py on small trees of its own: the circles it must find (of
includes, and those closed by calls through a host or a listener) and the
uses of an interface that close none."""
import subprocess
import sys
import tempfile
import textwrap
import unittest
from pathlib import Path

CHECKER = Path(__file__).resolve().parent / "check_layout.py"

# A host the helper calls, a helper that includes it, an owner that makes the
# helper and is its host: a circle of the owner and the helper, by calls.
HOST_TREE = {
    "app/demo/sandbox/Host.h": """
        #pragma once
        // What the helper needs of whoever hosts it.
        class Host {
        public:
            virtual ~Host() = default;
            virtual void rebuild() = 0;

        protected:
            Host() = default;
        };
        """,
    "app/demo/sandbox/Helper.h": """
        #pragma once
        #include "app/demo/sandbox/Host.h"
        class Helper {
        public:
            explicit Helper(Host& host) : host(host) {}
            void reset();

        private:
            Host& host;
        };
        """,
    "app/demo/sandbox/Helper.cpp": """
        #include "app/demo/sandbox/Helper.h"
        void Helper::reset() { host.rebuild(); }
        """,
    "app/demo/program/Owner.h": """
        #pragma once
        #include <memory>
        #include "app/demo/sandbox/Host.h"
        class Helper;
        class Owner : public Host {
        public:
            Owner();
            void rebuild() override;

        private:
            std::unique_ptr<Helper> helper;
        };
        """,
    "app/demo/program/Owner.cpp": """
        #include "app/demo/program/Owner.h"
        #include "app/demo/sandbox/Helper.h"
        Owner::Owner() : helper(new Helper(*this)) {}
        void Owner::rebuild() {}
        """,
}

# The layer tells a listener of the program's after each step; the listener
# reads a registry of the program's that drives the layer.
LISTENER_TREE = {
    "pelk/include/pelk/world/StepListener.h": """
        #pragma once
        namespace pelk {
        class World;
        class StepListener {
        public:
            virtual ~StepListener() = default;
            virtual void onStepFinished(World& world) = 0;
        };
        }  // namespace pelk
        """,
    "pelk/include/pelk/world/World.h": """
        #pragma once
        namespace pelk {
        class StepListener;
        class World {
        public:
            void step();
            StepListener* listener = nullptr;
        };
        }  // namespace pelk
        """,
    "pelk/world/World.cpp": """
        #include "pelk/world/World.h"
        #include "pelk/world/StepListener.h"
        namespace pelk {
        void World::step() { listener->onStepFinished(*this); }
        }  // namespace pelk
        """,
    "app/demo/sandbox/History.h": """
        #pragma once
        #include "pelk/world/StepListener.h"
        class History : public pelk::StepListener {
        public:
            void onStepFinished(pelk::World& world) override;
        };
        """,
    "app/demo/sandbox/History.cpp": """
        #include "app/demo/sandbox/History.h"
        #include "app/demo/scene/Registry.h"
        void History::onStepFinished(pelk::World&) { Registry::count(); }
        """,
    "app/demo/scene/Registry.h": """
        #pragma once
        struct Registry {
            static int count();
        };
        """,
    "app/demo/scene/Registry.cpp": """
        #include "app/demo/scene/Registry.h"
        #include "pelk/world/World.h"
        int Registry::count() { pelk::World world; world.step(); return 0; }
        """,
}


def check(tree):
    """The checker's lines and exit code on a tree of these files."""
    with tempfile.TemporaryDirectory() as root:
        for name, text in tree.items():
            path = Path(root) / name
            path.parent.mkdir(parents=True, exist_ok=True)
            path.write_text(textwrap.dedent(text).lstrip())
        done = subprocess.run([sys.executable, str(CHECKER), root], capture_output=True,
                              text=True, check=False)
        return done.stdout.splitlines(), done.returncode


class CirclesTest(unittest.TestCase):
    def test_a_circle_closed_by_calling_a_host_is_found(self):
        lines, code = check(HOST_TREE)
        self.assertEqual(code, 1)
        self.assertEqual(lines, [
            "circle closed by calls: app/demo/program/Owner -> app/demo/sandbox/Helper"
            " -> app/demo/program/Owner (calling Host)"])

    def test_a_circle_closed_by_the_layer_calling_a_listener_is_found(self):
        lines, code = check(LISTENER_TREE)
        self.assertEqual(code, 1)
        self.assertEqual(lines, [
            "circle closed by calls: app/demo/sandbox/History -> app/demo/scene/Registry"
            " -> pelk/world/World -> app/demo/sandbox/History (calling StepListener)"])

    def test_an_interface_included_but_not_called_closes_no_circle(self):
        tree = dict(HOST_TREE)
        tree["app/demo/sandbox/Helper.cpp"] = """
            #include "app/demo/sandbox/Helper.h"
            void Helper::reset() {}
            """
        self.assertEqual(check(tree), ([], 0))

    def test_a_listener_that_reaches_nothing_of_what_calls_it_closes_no_circle(self):
        tree = dict(LISTENER_TREE)
        tree["app/demo/sandbox/History.cpp"] = """
            #include "app/demo/sandbox/History.h"
            void History::onStepFinished(pelk::World&) {}
            """
        self.assertEqual(check(tree), ([], 0))

    def test_a_circle_of_includes_is_found(self):
        tree = {
            "app/demo/scene/A.h": '#pragma once\n#include "app/demo/scene/B.h"\n',
            "app/demo/scene/B.h": "#pragma once\nstruct B {};\n",
            "app/demo/scene/B.cpp": '#include "app/demo/scene/B.h"\n#include "app/demo/scene/A.h"\n',
        }
        self.assertEqual(check(tree), (
            ["include cycle: app/demo/scene/A -> app/demo/scene/B -> app/demo/scene/A"], 1))

    def test_the_layer_including_the_program_is_reported(self):
        tree = {
            "app/demo/scene/Registry.h": "#pragma once\nstruct Registry {};\n",
            "pelk/world/World.cpp": '#include "app/demo/scene/Registry.h"\n',
        }
        self.assertEqual(check(tree), (
            ["pelk/world/World.cpp: the layer includes the program's app/demo/scene/Registry.h"],
            1))


if __name__ == "__main__":
    unittest.main()
