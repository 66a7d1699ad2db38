/*
 * Checks a binary value tree without allocating by walking it with a cursor over the bytes. Reader
 * holds a pointer and a count of bytes left, and every read passes through skip, which refuses to
 * move past the end, so any failed read returns false all the way up the recursion. readTree reads
 * a non-empty type name, a property count with name and value pairs, then a child count with
 * subtrees; readVar reads a size-prefixed var whose marker byte decides what follows. Depth grows
 * by one per child tree, property value and array element, and each count is checked against the
 * bytes left before any loop runs.
 */
#include "processor/StateData.h"

#include <cstdint>
#include <cstring>

namespace
{
    // Marker bytes of JUCE's var stream encoding.
    enum : std::uint8_t
    {
        markerInt = 1,
        markerBoolTrue = 2,
        markerBoolFalse = 3,
        markerDouble = 4,
        markerString = 5,
        markerInt64 = 6,
        markerArray = 7,
        markerBinary = 8
    };

    // Far deeper than any state this processor writes (two levels).
    constexpr int maxNestingDepth = 32;

    // Strict UTF-8: shortest forms only, no surrogates, nothing above U+10FFFF.
    bool isWellFormedUtf8 (const std::uint8_t* s, std::size_t n) noexcept
    {
        // Handles one code point per pass; i only advances past a sequence that passed every
        // check, so it never goes beyond n.
        for (std::size_t i = 0; i < n;)
        {
            const std::uint8_t lead = s[i];

            if (lead < 0x80)
            {
                ++i;
                continue;
            }

            std::size_t length = 0;
            std::uint32_t cp = 0;

            // The lead byte's high bits give the sequence length and its low bits start the code
            // point; a continuation byte standing as a lead, or any lead from 0xf8 up, falls to
            // the else and fails.
            if ((lead & 0xe0u) == 0xc0u)      { length = 2; cp = lead & 0x1fu; }
            else if ((lead & 0xf0u) == 0xe0u) { length = 3; cp = lead & 0x0fu; }
            else if ((lead & 0xf8u) == 0xf0u) { length = 4; cp = lead & 0x07u; }
            else                              return false;

            // Written as a subtraction so it cannot overflow; i < n holds here, so n - i does not
            // wrap.
            if (length > n - i)
                return false;

            for (std::size_t k = 1; k < length; ++k)
            {
                if ((s[i + k] & 0xc0u) != 0x80u)
                    return false;
                cp = (cp << 6) | (s[i + k] & 0x3fu);
            }

            // Indexed by length, which is 2..4 here: a two-byte sequence must encode at least
            // 0x80, so C0 80, which decodes to 0, is rejected as an overlong form.
            const std::uint32_t smallest[] = { 0, 0, 0x80, 0x800, 0x10000 };
            if (cp < smallest[length] || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff))
                return false;

            i += length;
        }

        return true;
    }

    class Reader
    {
    public:
        Reader (const std::uint8_t* d, std::size_t n) noexcept : data (d), remaining (n) {}

        bool readTree (int depth) noexcept
        {
            // Depth is checked before anything is read; the root is at 0.
            if (depth > maxNestingDepth || ! readString (true))
                return false;

            std::int64_t numProperties = 0;
            if (! readCount (numProperties))
                return false;

            for (std::int64_t i = 0; i < numProperties; ++i)
                if (! readString (true) || ! readVar (depth + 1))
                    return false;

            std::int64_t numChildren = 0;
            if (! readCount (numChildren))
                return false;

            for (std::int64_t i = 0; i < numChildren; ++i)
                if (! readTree (depth + 1))
                    return false;

            return true;
        }

    private:
        const std::uint8_t* data;
        std::size_t remaining;

        // All cursor movement goes through here; on failure data and remaining are left unchanged.
        bool skip (std::size_t n) noexcept
        {
            if (n > remaining)
                return false;
            data += n;
            remaining -= n;
            return true;
        }

        bool readByte (std::uint8_t& out) noexcept
        {
            if (remaining == 0)
                return false;
            out = *data;
            return skip (1);
        }

        // OutputStream::writeCompressedInt: a size byte (bit 7 = negative,
        // low bits = 0..4 value bytes) followed by little-endian value bytes.
        bool readCompressedInt (std::int64_t& out) noexcept
        {
            std::uint8_t sizeByte = 0;
            if (! readByte (sizeByte))
                return false;

            // A size byte with low bits 0 gives the value 0 with no value bytes.
            const std::size_t numBytes = sizeByte & 0x7fu;
            if (numBytes > 4 || numBytes > remaining)
                return false;

            std::uint32_t value = 0;
            // For example, size byte 0x02 followed by 0x10 0x27 gives 0x2710 = 10000, and size
            // byte 0x82 with the same bytes gives -10000.
            for (std::size_t i = 0; i < numBytes; ++i)
                value |= static_cast<std::uint32_t> (data[i]) << (8 * i);
            // Its result can be ignored: numBytes <= remaining was checked above.
            skip (numBytes);

            // Four value bytes are taken as signed 32-bit, so 0xffffffff becomes -1 before the
            // sign bit is applied.
            const auto asInt = static_cast<std::int64_t> (static_cast<std::int32_t> (value));
            out = (sizeByte & 0x80u) != 0 ? -asInt : asInt;
            return true;
        }

        // A count of elements that each take at least one byte.
        bool readCount (std::int64_t& out) noexcept
        {
            // Since each element needs at least one byte, a larger count cannot be met; rejecting
            // it bounds every loop by the input size, so a count of 1000 with 3 bytes left fails
            // at once.
            return readCompressedInt (out) && out >= 0 && static_cast<std::uint64_t> (out) <= remaining;
        }

        bool readString (bool mustBeNonEmpty) noexcept
        {
            // Searches only the bytes that remain, so a string with no terminator fails instead of
            // being read past the end.
            const void* terminator = std::memchr (data, 0, remaining);
            if (terminator == nullptr)
                return false;

            const auto length = static_cast<std::size_t> (static_cast<const std::uint8_t*> (terminator) - data);
            if (mustBeNonEmpty && length == 0)
                return false;

            // JUCE writes a name back by its decoded length, which for bytes that
            // are not well-formed UTF-8 differs from the bytes it read: the saved
            // state would lose its framing and could not be restored again.
            if (! isWellFormedUtf8 (data, length))
                return false;

            // The + 1 also consumes the terminator.
            return skip (length + 1);
        }

        bool readVar (int depth) noexcept
        {
            if (depth > maxNestingDepth)
                return false;

            std::int64_t numBytes = 0;
            if (! readCompressedInt (numBytes) || numBytes < 0)
                return false;

            // A size of zero is an empty var with no marker byte.
            if (numBytes == 0)
                return true;

            std::uint8_t marker = 0;
            if (! readByte (marker))
                return false;

            // numBytes is at least 1 here, so this cannot underflow; the size counts the marker
            // byte.
            const auto payload = static_cast<std::size_t> (numBytes - 1);

            switch (marker)
            {
                // Fixed-width values skip their own width whatever the declared size says, and the
                // two bools carry no bytes.
                case markerInt:        return skip (4);
                case markerInt64:      return skip (8);
                case markerDouble:     return skip (8);
                case markerBoolTrue:
                case markerBoolFalse:  return true;

                case markerArray:
                {
                    // Arrays are read element by element rather than skipped by their size, so
                    // nested arrays are depth-limited too.
                    std::int64_t numElements = 0;
                    if (! readCount (numElements))
                        return false;

                    for (std::int64_t i = 0; i < numElements; ++i)
                        if (! readVar (depth + 1))
                            return false;

                    return true;
                }

                case markerString:
                case markerBinary:
                // Strings, binary data and unknown markers skip the declared payload, which fails
                // if it reaches past the end.
                default:               return skip (payload);
            }
        }
    };
}

bool isCompleteValueTreeData (const void* data, std::size_t numBytes) noexcept
{
    if (data == nullptr || numBytes == 0)
        return false;

    Reader reader (static_cast<const std::uint8_t*> (data), numBytes);
    // Only the tree itself is read; any bytes after it are not examined.
    return reader.readTree (0);
}
