#pragma once
// The engine's saved state: usage bits, the face list with its landmark
// buffers and the core's analysis records in one self-checking block,
// closed by an MD5 digest. The block holds no address; a loaded block is
// scaled to the image size the caller works at.

#include <cstdint>

#include "SfbRecords.h"

struct SfbEngine;

struct SfbMd5Context {
    uint32_t state[4];
    uint64_t byteCount;
};

// Starts a context with the MD5 initial state and no bytes.
void SfbMd5Init(SfbMd5Context* context);
// Runs the compression over each 64-byte block of data; length must be a
// multiple of 64. Adds length to the byte count.
void SfbMd5Transform(const void* data, uint64_t length, SfbMd5Context* context);
// Writes the 16-byte digest of data into out and returns out.
uint8_t* SfbMd5Digest(const void* data, uint64_t length, uint8_t* out);

// Bytes of the saved form's records and header.
constexpr uint32_t kSfbSavedHeaderBytes = 16;
constexpr uint32_t kSfbSavedFaceBytes = 88;
constexpr uint32_t kSfbSavedBufferBytes = 4008;
constexpr uint32_t kSfbSavedAnalysisBytes = 408;

// Writes the state into block when *blockSize is the needed size; otherwise
// (or with a null block) stores the needed size. 0; -4 for a null size or
// a needed size beyond 32 bits (*blockSize then 0).
SfbResult SfbEngineSaveState(
    SfbEngine* engine, int referenceSize, const SFB_FACE* faces, int count, void* block, uint32_t* blockSize);
// Checks and restores a saved block: -9 for a block that is short, altered
// or inconsistent; -3 when a part cannot be allocated (the other part is
// still restored). *faces and *count are written only for a loaded list.
SfbResult SfbEngineLoadState(
    SfbEngine* engine, const void* block, uint32_t blockSize, int referenceSize, SFB_FACE** faces, int* count);
