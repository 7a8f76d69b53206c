"""The exceptions and warnings of pelk."""


def format_diagnostic(d):
    """One finding in the form compilers use: ``file:line:column: severity: message``."""
    severity = "error" if d.get("fatal") else d["severity"]
    place = d["file"]
    if d["line"] > 0:
        place += f":{d['line']}"
        if d["column"] > 0:
            place += f":{d['column']}"
    return f"{place}: {severity}: {d['message']}" if place else f"{severity}: {d['message']}"


class BlueprintError(ValueError):
    """A blueprint file that gives no world, or a world with errors in it.

    ``diagnostics`` holds every finding about the file, as pelk.check()
    gives them (dicts with file, line, column, severity, fatal, message and
    element); the message lists the errors among them. ``unusable`` is True
    when the file gives no world at all (not XML, no such blueprint, ...) and
    False when it gives one with errors in it (with ``strict=True``).
    """

    def __init__(self, message, diagnostics=(), unusable=True):
        super().__init__(message, list(diagnostics), unusable)
        self.diagnostics = list(diagnostics)
        self.unusable = unusable

    def __str__(self):
        return self.args[0]


class VariantError(ValueError):
    """A variant that cannot be applied: a malformed key, an element or
    attribute the file does not have, or a value that is not a number, a
    bool or a string. The message names the key and what is missing."""


class SchedulerError(ConnectionError):
    """A Dask scheduler that cannot be reached, or that has no workers."""


class BlueprintWarning(UserWarning):
    """Something in a blueprint file that the reader or the engine ignores
    or replaces (an unknown attribute, a number that is not finite, ...)."""
