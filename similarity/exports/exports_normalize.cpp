// The normalisation exports. The caller's buffer holds twice the source plus the
// terminator, as the interface promises.
#include <span>

#include "normalisation/normalize.h"

using namespace vetak::sim;

extern "C" {

VETAK32SIM_API int normalize_string(char16_t *dest, const char16_t *src, int type) noexcept {
    if (!dest)
        return 0;
    const text s = text_of(src);
    return static_cast<int>(normalize(s, type, std::span(dest, normalized_capacity(s.size()))));
}

VETAK32SIM_API int replace_unicode(char16_t *dest, const char16_t *src) noexcept {
    const text s = text_of(src);
    if (dest)
        transliterate(s, std::span(dest, normalized_capacity(s.size())));
    return static_cast<int>(s.size());
}

} // extern "C"
