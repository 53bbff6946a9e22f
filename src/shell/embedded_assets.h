// The front-end build, embedded in the program: one Brotli stream per file, keyed by "/"-rooted path.
#pragma once
#include <cstddef>

namespace qm::assets {

struct EmbeddedAsset {
  const char* key;            // "/index.html", "/assets/index-abc.js", ...
  const unsigned char* data;  // Brotli stream
  std::size_t size;           // compressed size
  std::size_t raw_size;       // size after decompression
};

extern const EmbeddedAsset kEmbeddedAssets[];
extern const std::size_t kEmbeddedAssetCount;
// The build output folder the table was made from (tests compare the two).
extern const char* const kEmbeddedAssetSource;

}  // namespace qm::assets
