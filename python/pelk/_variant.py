"""Variants: attribute values put in place of a blueprint file's own."""

import math
import numbers

from ._errors import VariantError


def attribute_text(key, value):
    """The text a variant's value takes in the file: ``true``/``false`` for
    bools, the shortest exact form for numbers, strings as they are."""
    if isinstance(value, str):
        return value
    # numpy's bools are not Python bools, but they have the same name.
    if isinstance(value, bool) or type(value).__name__ == "bool_":
        return "true" if value else "false"
    if isinstance(value, numbers.Integral):
        return str(int(value))
    if isinstance(value, numbers.Real):
        number = float(value)
        if not math.isfinite(number):
            raise VariantError(f"{key}: {number} is not a finite number")
        return repr(number)
    raise VariantError(
        f"{key}: a value must be a number, a bool or a string, not {type(value).__name__}")


def variant_pairs(variant):
    """A variant (a mapping from ``ELEMENT_PATH@attribute`` to a value) as
    (key, text) pairs for the native part."""
    if variant is None:
        return []
    if not hasattr(variant, "items"):
        raise VariantError(
            f"a variant is a dict from ELEMENT_PATH@attribute to a value, not {type(variant).__name__}")
    pairs = []
    for key, value in variant.items():
        if not isinstance(key, str):
            raise VariantError(f"a variant's key is a string ELEMENT_PATH@attribute, not {key!r}")
        pairs.append((key, attribute_text(key, value)))
    return pairs
