// The implementations of the stb headers this tool uses, compiled once here:
// PNG writing and reading, DXT blocks and TrueType glyphs.
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBIW_ASSERT(x) ((void)0)
#include <stb_image_write.h>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#define STBI_NO_HDR
#define STBI_NO_LINEAR
#include <stb_image.h>

#define STB_DXT_IMPLEMENTATION
#include <stb_dxt.h>

#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>
