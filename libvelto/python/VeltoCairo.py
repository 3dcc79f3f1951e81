# SPDX-License-Identifier: MIT
"""PyGObject overrides of VeltoCairo.

A call whose cairo context converts but whose next argument does not
(show_layout(cr, None)) raises TypeError; PyGObject then releases the
context it had borrowed, and cairo later aborts on the destroyed
context.  These wrappers check the other arguments first.
"""

from ..importer import modules
from gi.repository import Velto

VeltoCairo = modules["VeltoCairo"]._introspection_module

__all__ = []


def _expect(name, value, kind):
    if not isinstance(value, kind):
        raise TypeError("argument %s: Expected Velto.%s, but got %s"
                        % (name, kind.__name__, type(value).__name__))


def update_context(cr, context):
    _expect("context", context, Velto.Context)
    VeltoCairo.update_context(cr, context)


def show_layout(cr, layout):
    _expect("layout", layout, Velto.Layout)
    VeltoCairo.show_layout(cr, layout)


__all__ += ["update_context", "show_layout"]
