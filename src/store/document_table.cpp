/*
 * Finds a document in the generated hash table by its exact path and unpacks its brotli stream
 * into a new buffer. The search hashes the path to a first slot and walks on from there, while
 * decompression feeds the whole stream at once and enlarges the output until it fits. A look-up
 * runs both and gives nothing if either fails.
 */
#include "store/document_table.hpp"

#include <brotli/decode.h>

#include <memory>

#include "store/path_hash.hpp"

namespace torkvane::store {
namespace {

struct DecoderDeleter {
  void operator()(BrotliDecoderState* state) const noexcept { BrotliDecoderDestroyInstance(state); }
};
using DecoderPtr = std::unique_ptr<BrotliDecoderState, DecoderDeleter>;

}  // namespace

const Entry* find_entry(const Table& table, std::string_view path) noexcept {
  if (table.slots.empty()) {
    return nullptr;
  }
  // The power-of-two size lets a bit mask replace the modulo: with 16 slots the mask is 15, and
  // the step after slot 15 wraps to 0.
  const std::size_t mask = table.slots.size() - 1;
  for (std::size_t i = path_hash(path) & mask, probes = 0; probes < table.slots.size(); i = (i + 1) & mask, ++probes) {
    const std::uint16_t slot = table.slots[i];
    // An empty slot ends the run of collisions, so the path is absent. The probe count ends the
    // search when no slot is empty.
    if (slot == 0) {
      return nullptr;
    }
    const Entry& entry = table.entries[slot - 1];
    if (entry.path == path) {
      return &entry;
    }
  }
  return nullptr;
}

std::optional<std::vector<std::uint8_t>> decompress(const Entry& entry) {
  const DecoderPtr decoder(BrotliDecoderCreateInstance(nullptr, nullptr, nullptr));
  if (!decoder) {
    return std::nullopt;
  }
  std::vector<std::uint8_t> out;
  // Text documents shrink to roughly a quarter; start there and grow as needed.
  out.resize((entry.body.size() * 4) + 64);
  std::size_t in_left = entry.body.size();
  const std::uint8_t* in_next = entry.body.data();
  std::size_t written = 0;
  for (;;) {
    // Recomputed on each pass because resize may move the buffer. The input position carries over
    // between passes.
    std::size_t out_left = out.size() - written;
    std::uint8_t* out_next = out.data() + written;
    const BrotliDecoderResult result =
        BrotliDecoderDecompressStream(decoder.get(), &in_left, &in_next, &out_left, &out_next, nullptr);
    written = out.size() - out_left;
    if (result == BROTLI_DECODER_RESULT_SUCCESS) {
      if (in_left != 0) {
        return std::nullopt;  // trailing bytes after the stream
      }
      out.resize(written);
      return out;
    }
    if (result == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT) {
      // The size is at least 64, so doubling makes progress even for an empty body; a 100-byte
      // body starts at 464 and goes to 928.
      out.resize(out.size() * 2);
      continue;
    }
    return std::nullopt;  // truncated or corrupt
  }
}

std::optional<std::vector<std::uint8_t>> look_up(const Table& table, std::string_view path) {
  const Entry* entry = find_entry(table, path);
  if (entry == nullptr) {
    return std::nullopt;
  }
  return decompress(*entry);
}

}  // namespace torkvane::store
