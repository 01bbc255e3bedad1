#pragma once

#include <glib-object.h>

#include <memory>

// Owns one reference of a libgsf (GObject) object.
struct TGObjectUnref {
    void operator()(gpointer aObject) const {
        if (aObject)
            g_object_unref(aObject);
    }
};

template <class T>
using TGsfPtr = std::unique_ptr<T, TGObjectUnref>;

// Owns a GError.
struct TGErrorFree {
    void operator()(GError *aError) const {
        if (aError)
            g_error_free(aError);
    }
};
using TGErrorPtr = std::unique_ptr<GError, TGErrorFree>;
