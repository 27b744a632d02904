#pragma once
// The catalogue in the compact binary form that the page loads once and caches, and the
// entity tag that names it.
//
// Layout, little-endian: "CVSC"; uint32 version (1); uint32 star count N; uint32 byte length
// L of the names block; int32 hip[N]; zero padding to a multiple of 8; float64 ra_deg[N];
// float64 dec_deg[N]; float64 mag[N]; then L bytes of UTF-8 JSON, an object mapping each
// named star's decimal HIP number to its name. Stars in catalogue order.

#include <cstdint>
#include <string>
#include <vector>

#include "backend/stars/star.hpp"

namespace corvane {

inline constexpr uint32_t kStarCatalogBinaryVersion = 1;

std::string encode_star_catalog(const std::vector<Star>& stars);

// A strong entity tag, quotes included, that changes with any byte of the encoding.
std::string star_catalog_etag(const std::string& encoded);

}  // namespace corvane
