/*
 * Converts names between UTF-16 and UTF-8, one code point at a time. put_utf8 encodes into storage
 * its caller has sized and adds no terminator; utf8_from_utf16 supplies that storage as a string.
 * utf16_from_utf8 decodes and checks together, and gives up the whole name at the first malformed
 * sequence.
 */
#include "names_windows.h"

namespace tagfind {

char* put_utf8(char* at, std::u16string_view name) {
    for (std::size_t i = 0; i < name.size(); ++i) {
        char32_t value = name[i];
        // A high surrogate with no low one after it, at the name's end included, stays a single
        // value and takes the three-byte form below.
        if (value >= 0xD800 && value <= 0xDBFF && i + 1 < name.size() && name[i + 1] >= 0xDC00 &&
            name[i + 1] <= 0xDFFF) {
            // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            value = 0x10000 + ((value - 0xD800) << 10U) + (name[i + 1] - 0xDC00U);
            ++i;
        }
        if (value < 0x80) {
            *at++ = static_cast<char>(value);
        } else if (value < 0x800) {
            *at++ = static_cast<char>(0xC0U | (value >> 6U));
            *at++ = static_cast<char>(0x80U | (value & 0x3FU));
        } else if (value < 0x10000) {
            *at++ = static_cast<char>(0xE0U | (value >> 12U));
            *at++ = static_cast<char>(0x80U | ((value >> 6U) & 0x3FU));
            *at++ = static_cast<char>(0x80U | (value & 0x3FU));
        } else {
            *at++ = static_cast<char>(0xF0U | (value >> 18U));
            *at++ = static_cast<char>(0x80U | ((value >> 12U) & 0x3FU));
            *at++ = static_cast<char>(0x80U | ((value >> 6U) & 0x3FU));
            *at++ = static_cast<char>(0x80U | (value & 0x3FU));
        }
    }
    return at;
}

std::string utf8_from_utf16(std::u16string_view name) {
    // Sized for the worst case, since put_utf8 checks no bound, then cut to what was written.
    std::string bytes(UTF8_PER_UNIT * name.size(), '\0');
    bytes.resize(static_cast<std::size_t>(put_utf8(bytes.data(), name) - bytes.data()));
    return bytes;
}

std::optional<std::u16string> utf16_from_utf8(std::string_view name) {
    std::u16string units;
    // Enough for any name: no sequence yields more units than it has bytes.
    units.reserve(name.size());
    std::size_t i = 0;
    while (i < name.size()) {
        const auto lead = static_cast<unsigned char>(name[i]);
        // How many bytes follow the lead, and the least value that needs them
        // all: a longer form than a value needs is not UTF-8.
        std::size_t follow = 0;
        char32_t least = 0;
        char32_t value = lead;
        if (lead >= 0xC0 && lead <= 0xDF) {
            follow = 1;
            least = 0x80;
            value = lead & 0x1FU;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            follow = 2;
            least = 0x800;
            value = lead & 0x0FU;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            follow = 3;
            least = 0x10000;
            value = lead & 0x07U;
        } else if (lead >= 0x80) {
            // A continuation byte with no lead, or a lead above 0xF4.
            return std::nullopt;
        }
        // The lead counts among the bytes left, so equality already means a cut sequence.
        if (follow >= name.size() - i) {
            return std::nullopt;
        }
        for (std::size_t k = 1; k <= follow; ++k) {
            const auto next = static_cast<unsigned char>(name[i + k]);
            if ((next & 0xC0U) != 0x80U) {
                return std::nullopt;
            }
            value = (value << 6U) | (next & 0x3FU);
        }
        // C0 AF decodes to 0x2F, below 0x80, and is refused; F4 90 80 80 gives 0x110000, too high.
        // Surrogate values must pass, as put_utf8 writes them.
        if (value < least || value > 0x10FFFF) {
            return std::nullopt;
        }
        if (value >= 0x10000) {
            units += static_cast<char16_t>(0xD800 + ((value - 0x10000) >> 10U));
            units += static_cast<char16_t>(0xDC00 + ((value - 0x10000) & 0x3FFU));
        } else {
            units += static_cast<char16_t>(value);
        }
        i += follow + 1;
    }
    return units;
}

}  // namespace tagfind
