#!/usr/bin/env python3
"""The source tree keeps its shape: no circle between units (a header and its
source file are one unit), the application shell reaches neither the demo nor
the physics layer, the layer reaches nothing of the programs, the layer's
public headers include only public headers, the engines are reached only from
their backends (and the factory that picks one), and no folder of pelk/ or
app/ holds more than MAX_FILES_PER_FOLDER source files directly.

A circle need not be one of includes alone. A unit that calls an interface
(an abstract class of pure virtual calls: a host, a listener, a participant)
reaches every unit of the programs that implements it, although it includes
only the interface: the sandbox's controls calling their host reach the
application that is the host, and the simulator telling its step listener
reaches the history that listens. A unit calls an interface when it includes
its header and calls one of its functions; those calls count as edges too, so
a circle closed by them is found as well. Only the programs' implementations
count: the layer's own seams are implemented inside the layer, by the
backends the core calls by design.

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
# The programs: their implementations of an interface are reached by its calls.
PROGRAM_FOLDERS = ("app/",)

COMMENT = re.compile(r'//[^\n]*|/\*.*?\*/', re.DOTALL)
TEXT = re.compile(r'"(?:\\.|[^"\\\n])*"|\'(?:\\.|[^\'\\\n])*\'')
PREPROCESSOR = re.compile(r'^\s*#[^\n]*', re.MULTILINE)
CLASS_HEAD = re.compile(r'\b(?:class|struct)\s+(\w+)\s*(?:final\s*)?(:[^;{}()]*)?\{')
ACCESS = re.compile(r'\b(?:public|protected|private)\s*:(?!:)')
NESTED_TYPE = re.compile(r'^(?:class|struct|union|enum)\b')
PURE = re.compile(r'=\s*0$')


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


def code_of(text: str) -> str:
    """The text without comments, string literals and preprocessor lines."""
    text = COMMENT.sub(" ", text)
    text = TEXT.sub('""', text)
    return PREPROCESSOR.sub(" ", text)


def closing_brace(code: str, opening: int) -> int:
    depth = 0
    for i in range(opening, len(code)):
        if code[i] == "{":
            depth += 1
        elif code[i] == "}":
            depth -= 1
            if depth == 0:
                return i
    return len(code)


def members(body: str):
    """The declarations of a class body, one string each: data members,
    function declarations and definitions (their body dropped); nested types
    are left out."""
    body = ACCESS.sub(";", body)
    i = 0
    head = ""
    while i < len(body):
        c = body[i]
        if c == "{":
            end = closing_brace(body, i)
            if NESTED_TYPE.match(head.strip()):
                head = ""
                # The rest of the nested type's declaration, up to its ';'.
                semicolon = body.find(";", end)
                i = len(body) if semicolon < 0 else semicolon + 1
                continue
            if "(" in head:
                # A function defined in the class; an initialiser in braces
                # belongs to a data member.
                yield head.strip()
                head = ""
            else:
                head += " {} "
            i = end + 1
            continue
        if c == ";":
            if head.strip():
                yield head.strip()
            head = ""
        else:
            head += c
        i += 1
    if head.strip():
        yield head.strip()


def interface_functions(name: str, body: str):
    """The pure virtual functions of an interface (an abstract class of pure
    virtual calls: no other functions but virtual ones, no data); none for
    any other class."""
    functions = []
    for member in members(body):
        member = " ".join(member.split())
        if member.startswith(("using ", "friend ", "static_assert", "typedef ")):
            continue
        if member.startswith("static constexpr"):
            continue
        if "(" not in member:
            return None  # data
        called = re.sub(r'\s*\(.*', "", member).split()
        function = called[-1] if called else ""
        if function in (name, "~" + name) or "operator=" in member:
            continue
        if not (member.startswith("virtual ") or re.search(r'\boverride\b', member)):
            return None
        if PURE.search(member):
            functions.append(function)
    return functions or None


def classes_of(text: str):
    """(name, direct base names, body) of every class and struct defined."""
    code = code_of(text)
    for match in CLASS_HEAD.finditer(code):
        opening = match.end() - 1
        body = code[opening + 1:closing_brace(code, opening)]
        bases = []
        if match.group(2):
            for base in match.group(2)[1:].split(","):
                base = re.sub(r'<.*', "", base).strip()
                if base:
                    bases.append(base.split()[-1].split("::")[-1])
        yield match.group(1), bases, body


def main() -> int:
    root = Path(sys.argv[1]).resolve()
    files = [p for folder in ("app", "pelk") for p in (root / folder).rglob("*")
             if p.suffix in (".h", ".cpp")]
    includes = {}
    problems = []
    per_folder = {}
    interfaces = {}   # name -> (unit declaring it, its pure virtual functions)
    implementers = {}  # interface name -> units of the programs implementing it
    derived = []
    code = {}  # unit -> the code of its files
    for path in files:
        folder = path.parent.relative_to(root).as_posix()
        per_folder[folder] = per_folder.get(folder, 0) + 1
    for folder, count in sorted(per_folder.items()):
        if count > MAX_FILES_PER_FOLDER:
            problems.append(f"{folder}: {count} source files, more than {MAX_FILES_PER_FOLDER}")
    for path in files:
        rel = path.relative_to(root).as_posix()
        text = path.read_text()
        if rel.startswith(("pelk/", "app/")) and not rel.startswith(ENGINE_FOLDERS):
            for include in ANY_INCLUDE.findall(text):
                if ENGINE_INCLUDE.match(include) or BACKEND_HEADER.match(include):
                    problems.append(f"{rel}: includes the engine's {include} outside the backends")
        unit = unit_of(path, root)
        edges = includes.setdefault(unit, set())
        for include in INCLUDE.findall(text):
            target = resolve(include, root)
            if target is None:
                continue
            target_unit = unit_of(target, root)
            if target_unit != unit:
                edges.add(target_unit)
            if rel.startswith("app/shell/") and not include.startswith("app/shell/"):
                problems.append(f"{rel}: the shell includes {include}")
            if rel.startswith("pelk/") and include.startswith("app/"):
                problems.append(f"{rel}: the layer includes the program's {include}")
            if rel.startswith("pelk/include/") and target.relative_to(root).parts[:3] != (
                    "pelk", "include", "pelk"):
                problems.append(f"{rel}: a public header includes the internal {include}")
        code[unit] = code.get(unit, "") + code_of(text)
        for name, bases, body in classes_of(text):
            functions = interface_functions(name, body) if path.suffix == ".h" else None
            if functions:
                interfaces[name] = (unit, functions)
            derived.extend((unit, base) for base in bases)
    for unit, base in derived:
        if base in interfaces and unit.startswith(PROGRAM_FOLDERS):
            implementers.setdefault(base, set()).add(unit)

    # Edges: what each unit includes, and the implementations it reaches by
    # calling an interface.
    graph = {unit: {target: None for target in targets} for unit, targets in includes.items()}
    for name, (declared, functions) in interfaces.items():
        call = re.compile(r'(?:\.|->)\s*(?:' + "|".join(functions) + r')\s*\(')
        for caller, targets in includes.items():
            if declared not in targets or not call.search(code[caller]):
                continue
            for implementer in implementers.get(name, ()):
                if implementer != caller:
                    graph[caller].setdefault(implementer, name)

    # Depth-first search for a circle, reporting each one once.
    state = {}
    stack = []

    def describe(cycle):
        steps = [cycle[0]]
        calls = False
        for unit, target in zip(cycle, cycle[1:]):
            through = graph[unit][target]
            if through is not None:
                calls = True
                steps.append(f"{target} (calling {through})")
            else:
                steps.append(target)
        kind = "circle closed by calls" if calls else "include cycle"
        return f"{kind}: " + " -> ".join(steps)

    def visit(unit):
        state[unit] = "open"
        stack.append(unit)
        for target in sorted(graph.get(unit, ())):
            if state.get(target) == "open":
                problems.append(describe(stack[stack.index(target):] + [target]))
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
