// SPDX-License-Identifier: MIT
#pragma once

class TImageInfo;

/// Decodes the maker note of an image: called by the directory reader when it meets tag 0x927C, after
/// MakerNoteRaw and MakerNotePos are set. Reads with info's byte order and tables chosen by CameraMake,
/// appends group 1 records with AddTag, and returns true when a maker table was applied (stored in
/// HasMakerNote). Defined by the maker-note decoder.
bool DecodeMakerNote(TImageInfo& info);
