#include "platform/Sound_Backend.h"

#include <QByteArray>
#include <dlfcn.h>

namespace platform {

namespace {

// The few entry points of the media library the check needs; it is loaded
// at run time so that the program builds and starts without it.
using TInitCheck = int (*)(int*, char***, void**);
using TFactoryMake = void* (*)(const char*, const char*);
using TRefSink = void* (*)(void*);
using TUnref = void (*)(void*);

} // namespace

const QStringList& RequiredSoundElements()
{
    // Decoding, the audio branch, and the video branch the player builds
    // even for a sound file.
    static const QStringList names {
        QStringLiteral("uridecodebin"), QStringLiteral("input-selector"), QStringLiteral("queue"),
        QStringLiteral("tee"), QStringLiteral("identity"), QStringLiteral("fakesink"),
        QStringLiteral("audioconvert"), QStringLiteral("audioresample"), QStringLiteral("volume"),
        QStringLiteral("autoaudiosink"), QStringLiteral("videoconvert"), QStringLiteral("videoscale"),
    };
    return names;
}

QStringList MissingSoundElements()
{
    const QByteArray backend = qgetenv("QT_MEDIA_BACKEND");
    if (!backend.isEmpty() && backend != "gstreamer")
        return {};
    void* library = dlopen("libgstreamer-1.0.so.0", RTLD_NOW | RTLD_GLOBAL);
    if (!library)
        return { QStringLiteral("libgstreamer-1.0.so.0") };
    const auto initCheck = reinterpret_cast<TInitCheck>(dlsym(library, "gst_init_check"));
    const auto make = reinterpret_cast<TFactoryMake>(dlsym(library, "gst_element_factory_make"));
    const auto refSink = reinterpret_cast<TRefSink>(dlsym(library, "gst_object_ref_sink"));
    const auto unref = reinterpret_cast<TUnref>(dlsym(library, "gst_object_unref"));
    if (!initCheck || !make || !refSink || !unref || !initCheck(nullptr, nullptr, nullptr))
        return { QStringLiteral("gstreamer") };
    QStringList missing;
    for (const QString& name : RequiredSoundElements()) {
        void* element = make(name.toLatin1().constData(), nullptr);
        if (!element) {
            missing << name;
            continue;
        }
        unref(refSink(element));
    }
    // The library stays loaded: the back end uses it for the whole run.
    return missing;
}

} // namespace platform
