#!/usr/bin/env python3
"""The source tree keeps its shape: no include cycles between units (a header
and its source file are one unit), the application shell reaches neither the
demo nor the physics layer, the layer's public headers include only public
headers, the engines are reached only from their backends (and the factory
that picks one), and no folder of pelk/ or app/ holds more than
MAX_FILES_PER_FOLDER source files directly.

    check_layout.py <source root>
"""
import re
import sys
from pathlib import Path

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.MULTILINE)
ANY_INCLUDE = re.compile(r'^\s*#\s*include\s+[<"]([^>"]+)[>"]', re.MULTILINE)
# ODE's headers, and Bullet's (its umbrella headers and its folders).
ENGINE_INCLUDE = re.compile(
    r'^(ode/|bullet/|btBullet|BulletCollision/|BulletDynamics/|LinearMath/|Bullet3)')
ENGINE_FOLDERS = ("pelk/ode/", "pelk/bullet/", "pelk/factory/")
BACKEND_HEADER = re.compile(r'^pelk/(ode|bullet)/')
MAX_FILES_PER_FOLDER = 20


def unit_of(path: Path, root: Path) -> str:
    rel = path.relative_to(root).as_posix()
    # Public headers of the layer live apart from their sources.
    rel = rel.replace("pelk/include/pelk/", "pelk/")
    return rel.rsplit(".", 1)[0]


def resolve(include: str, root: Path):
    for base in (root, root / "pelk" / "include"):
        candidate = base / include
        if candidate.is_file():
            return candidate
    return None


def main() -> int:
    root = Path(sys.argv[1]).resolve()
    files = [p for folder in ("app", "pelk") for p in (root / folder).rglob("*")
             if p.suffix in (".h", ".cpp")]
    graph = {}
    problems = []
    per_folder = {}
    for path in files:
        folder = path.parent.relative_to(root).as_posix()
        per_folder[folder] = per_folder.get(folder, 0) + 1
    for folder, count in sorted(per_folder.items()):
        if count > MAX_FILES_PER_FOLDER:
            problems.append(f"{folder}: {count} source files, more than {MAX_FILES_PER_FOLDER}")
    for path in files:
        rel = path.relative_to(root).as_posix()
        if rel.startswith(("pelk/", "app/")) and not rel.startswith(ENGINE_FOLDERS):
            for include in ANY_INCLUDE.findall(path.read_text()):
                if ENGINE_INCLUDE.match(include) or BACKEND_HEADER.match(include):
                    problems.append(f"{rel}: includes the engine's {include} outside the backends")
        unit = unit_of(path, root)
        edges = graph.setdefault(unit, set())
        for include in INCLUDE.findall(path.read_text()):
            target = resolve(include, root)
            if target is None:
                continue
            target_unit = unit_of(target, root)
            if target_unit != unit:
                edges.add(target_unit)
            rel = path.relative_to(root).as_posix()
            if rel.startswith("app/shell/") and not include.startswith("app/shell/"):
                problems.append(f"{rel}: the shell includes {include}")
            if rel.startswith("pelk/include/") and target.relative_to(root).parts[:3] != (
                    "pelk", "include", "pelk"):
                problems.append(f"{rel}: a public header includes the internal {include}")

    # Depth-first search for a cycle, reporting each one once.
    state = {}
    stack = []

    def visit(unit):
        state[unit] = "open"
        stack.append(unit)
        for target in sorted(graph.get(unit, ())):
            if state.get(target) == "open":
                cycle = stack[stack.index(target):] + [target]
                problems.append("include cycle: " + " -> ".join(cycle))
            elif target not in state:
                visit(target)
        stack.pop()
        state[unit] = "done"

    for unit in sorted(graph):
        if unit not in state:
            visit(unit)

    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
