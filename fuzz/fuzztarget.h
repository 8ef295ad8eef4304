#pragma once

// One entry point fed with outside bytes, written once and built two ways:
// - alone, as a libFuzzer target (the fuzz preset: clang with the fuzzer,
//   address and undefined-behaviour sanitizers), where it becomes
//   LLVMFuzzerTestOneInput;
// - together with every other target in fuzz_replay, a plain program of the
//   test builds that runs each target once over its seed corpus, so a crash
//   found once stays found.
//
//     ORVANE_FUZZ_TARGET(base64)
//     {
//         const auto decoded = Base64::decodeStrict(Fuzz::bytes(data, size));
//         Fuzz::check(decoded == reference(…), "strict base64 and the reference differ");
//     }
//
// A target returns normally for every input; a broken promise of the code
// under test stops the run through Fuzz::check, and so does a crash, a
// sanitizer report or an exception the target does not expect.

#include <QByteArrayView>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace Fuzz {

using Entry = void (*)(const uint8_t *data, size_t size);

// Files a target under its name for fuzz_replay.
struct Registration
{
    Registration(const char *name, Entry entry);
};

inline QByteArrayView bytes(const uint8_t *data, size_t size)
{
    return QByteArrayView(reinterpret_cast<const char *>(data), qsizetype(size));
}

// The input as text: UTF-8, with anything that is not UTF-8 replaced.
inline QString text(const uint8_t *data, size_t size)
{
    return QString::fromUtf8(bytes(data, size));
}

// Stops the run with the promise that broke.
inline void check(bool holds, const char *promise)
{
    if (holds)
        return;
    std::fprintf(stderr, "fuzz: broken promise: %s\n", promise);
    std::abort();
}

} // namespace Fuzz

#ifdef ORVANE_LIBFUZZER
#define ORVANE_FUZZ_TARGET(name)                                                                                       \
    static void orvaneFuzz_##name(const uint8_t *data, size_t size);                                                   \
    extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)                                            \
    {                                                                                                                  \
        orvaneFuzz_##name(data, size);                                                                                 \
        return 0;                                                                                                      \
    }                                                                                                                  \
    static void orvaneFuzz_##name(const uint8_t *data, size_t size)
#else
#define ORVANE_FUZZ_TARGET(name)                                                                                       \
    static void orvaneFuzz_##name(const uint8_t *data, size_t size);                                                   \
    static const Fuzz::Registration orvaneFuzzRegistration_##name(#name, &orvaneFuzz_##name);                          \
    static void orvaneFuzz_##name(const uint8_t *data, size_t size)
#endif
