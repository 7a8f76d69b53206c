// The native part of the Python package pelk: worlds, checking and variants.
// The package's pure Python part (pelk/__init__.py) adds loading with
// Python's exceptions and warnings, sweeps and the command line.
#include <string>
#include <utility>
#include <vector>

#include <pybind11/stl.h>

#include "Bindings.h"
#include "BlueprintText.h"
#include "LayerGate.h"
#include "LogCapture.h"
#include "World.h"
#include "pelk/pelk.h"

namespace py = pybind11;

namespace pelkpy {

namespace {

py::list diagnosticList(const std::vector<pelk::Diagnostic>& findings) {
    py::list list;
    for (const pelk::Diagnostic& d : findings) {
        list.append(diagnosticDict(d));
    }
    return list;
}

const char* problemName(World::Problem problem) {
    switch (problem) {
        case World::Problem::BLUEPRINT:
            return "blueprint";
        case World::Problem::VARIANT:
            return "variant";
        case World::Problem::NONE:
            break;
    }
    return "";
}

pelk::PhysicsEngine engineNamed(const py::object& engine) {
    if (engine.is_none()) {
        return pelk::engineFromEnvironment();
    }
    const std::string name = engine.cast<std::string>();
    if (name == pelk::engineName(pelk::ENGINE_BULLET)) {
        return pelk::ENGINE_BULLET;
    }
    if (name == pelk::engineName(pelk::ENGINE_ODE)) {
        return pelk::ENGINE_ODE;
    }
    throw py::value_error("engine must be 'ode' or 'bullet', not '" + name + "'");
}

// (world or None, findings, problem, reason): the package raises from them.
py::tuple open(const py::object& path, const py::bytes& bytes, const std::string& filename,
               const std::string& blueprint, const py::object& engine,
               const std::vector<float>& gravity, float stepSize, const Variant& variant) {
    forwardLayerMessages();
    World::Options options;
    options.blueprint = blueprint;
    options.engine = engineNamed(engine);
    // A word about PELK_ENGINE goes out now: opening counts every message
    // of its own as a finding.
    forwardLayerMessages();
    if (gravity.size() != 3) {
        throw py::value_error("gravity must be three numbers (x, y, z)");
    }
    options.gravity = pelk::Vec3(gravity[0], gravity[1], gravity[2]);
    options.stepSize = stepSize;
    options.variant = variant;
    const std::string pathText = path.is_none() ? std::string() : path.cast<std::string>();
    const std::string data = path.is_none() ? std::string(bytes) : std::string();
    World::Opened opened;
    {
        const py::gil_scoped_release release;
        opened = path.is_none() ? World::openBytes(data, filename, options)
                                : World::openFile(pathText, options);
    }
    forwardLayerMessages();
    py::object world = py::none();
    if (opened.world != nullptr) {
        world = py::cast(std::move(opened.world));
    }
    return py::make_tuple(world, diagnosticList(opened.findings), problemName(opened.problem),
                          opened.reason);
}

// (changed text or None, problem, kind, findings): the variant applied to a
// file's bytes, without building anything. The kind is "blueprint" for a
// file that cannot be used at all (its findings come along) and "variant"
// for a variant that cannot be applied.
py::tuple applyVariantTo(const py::bytes& bytes, const std::string& filename,
                         const Variant& variant) {
    const std::string data(bytes);
    std::string changed;
    std::string problem;
    std::vector<pelk::Diagnostic> findings;
    bool fatal = false;
    bool applied = false;
    {
        const py::gil_scoped_release release;
        const ExclusivePass pass;
        findings = pelk::BlueprintChecker::checkText(data, filename);
        for (const pelk::Diagnostic& d : findings) {
            if (d.severity == pelk::DIAGNOSTIC_FATAL && !fatal) {
                fatal = true;
                problem = pelk::formatDiagnostic(d);
            }
        }
        applied = !fatal && applyVariant(normalisedText(data), filename, variant, changed, problem);
    }
    forwardLayerMessages();
    if (fatal) {
        return py::make_tuple(py::none(), problem, "blueprint", diagnosticList(findings));
    }
    if (!applied) {
        return py::make_tuple(py::none(), problem, "variant", py::list());
    }
    return py::make_tuple(py::bytes(changed), "", "", py::list());
}

}  // namespace

void forwardLayerMessages() {
    const std::vector<pelk::LogRecord> records = LogCapture::take();
    if (records.empty()) {
        return;
    }
    const py::object logger = py::module_::import("logging").attr("getLogger")("pelk");
    for (const pelk::LogRecord& record : records) {
        const std::string text =
            record.file.empty() ? pelk::formatLogRecord(record)
                                : pelk::formatDiagnostic(pelk::diagnosticFromLogRecord(record));
        logger.attr(record.severity == pelk::LOG_WARNING ? "warning" : "error")(text);
    }
}

py::dict diagnosticDict(const pelk::Diagnostic& d) {
    py::dict out;
    out["file"] = d.file;
    out["line"] = d.line;
    out["column"] = d.column;
    out["severity"] = d.severity == pelk::DIAGNOSTIC_WARNING ? "warning" : "error";
    out["fatal"] = d.severity == pelk::DIAGNOSTIC_FATAL;
    out["message"] = d.message;
    out["element"] = d.elementPath;
    return out;
}

}  // namespace pelkpy

PYBIND11_MODULE(_pelk, m) {
    using namespace pelkpy;
    m.doc() = "The native part of pelk: use the package pelk, not this module.";
    // Reading a blueprint frees the XML document's many small blocks just
    // before a world is built; this keeps the world's objects together
    // instead of scattered over them, as pelk's own programs do.
    pelk::useCompactHeap();
    LogCapture::install();

    bindWorld(m);
    m.def("_open", &open, py::arg("path"), py::arg("data"), py::arg("filename"),
          py::arg("blueprint"), py::arg("engine"), py::arg("gravity"), py::arg("step"),
          py::arg("variant"));
    m.def("_apply_variant", &applyVariantTo, py::arg("data"), py::arg("filename"),
          py::arg("variant"));
    m.def(
        "_check",
        [](const std::string& path) {
            std::vector<pelk::Diagnostic> findings;
            {
                const py::gil_scoped_release release;
                findings = checkFile(path);
            }
            forwardLayerMessages();
            return diagnosticList(findings);
        },
        py::arg("path"));
    m.def("_engine_from_environment", []() {
        const pelk::PhysicsEngine engine = pelk::engineFromEnvironment();
        forwardLayerMessages();
        return std::string(pelk::engineName(engine));
    });
}
