// The structure check of resource files on any bytes: it must end, read nothing outside them (the
// input is an exact-size copy, so AddressSanitizer sees every read past its end), and judge only
// what lies inside them: bytes added at the end may not turn a sound file into an unsound one.
#include "platform/system/ResourceFileCheck.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char *>(data), size);
    if (!isSoundResourceFile(bytes))
        return 0;
    if (!isSoundResourceFile(std::string(bytes) + std::string(64, '\xff')))
        std::abort();
    return 0;
}
