#pragma once
// The learn step: the narrow width, ratio and bar height of a page's first
// barcode, found without knowing them and voted for by re-reading it line
// by line in the engine's statistics mode.

#include <cstdint>
#include <span>

#include "engine/engine.h"

namespace bar {

struct BarLearnBlock {
  uint32_t status;  // out: kEngineInvalid when the input is refused
  const uint8_t* page;
  uint16_t bitsPerLine, width, height;
  uint16_t orientations;  // in; POSTNET: out, the orientation found
  uint16_t symbologies, length;
  // Results.
  uint16_t learnStatus;  // 1 nothing learned, 0 learned, else a failed engine step's status
  uint16_t ratio;        // 0 or 0x10
  uint16_t flags;        // variant bits and the orientation found
  uint16_t symbology, narrow, barHeight, votes, textLength, column, line;
};

// Learns from the page; `text` (kTextSize bytes) receives the first find's
// text. Opens and closes the engine itself.
void BarEngineLearn(BarLearnBlock& block, char* text);

// One entry of the vote table.
struct BarLearnVote {
  uint16_t ratio, variant, narrow, votes;
};
constexpr int kLearnVoteEntries = 34;

// The entry that wins: a tenth more to the entries of the measured narrow
// width and ratio (averages of the decoded symbols; ratio 2 or 3 only), then
// the most votes (the first on a tie).
int BarLearnWinner(std::span<BarLearnVote> votes, long narrowSum, long wideSum, long decoded);

// The vote table as it starts (no votes).
std::span<const BarLearnVote> BarLearnVoteTable();

}  // namespace bar
