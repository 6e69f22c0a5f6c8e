#pragma once
// A processing delegate runs the dynamic tone step for the engine host, in
// software or on a GPU thread. Slot order: processDynamic, then the
// destructor.
//
// Models are fixed point, 65025 standing for 1.0: the global model holds 54
// values (9 intensity nodes x 3 channels x gain, offset), the local model
// 16 x 16 cells of 54 values (cell (row, col) at 864 * row + 54 * col), the
// fusion map 16 x 16 weights of the local model against the global one.

class IVXMProcessingDelegate {
public:
    // Changes pixels in place (8 or 16 bits, 3 or 4 channels, stride in
    // bytes). strength and wb run 0..100. Returns false when the caller must
    // run its software step instead.
    virtual bool processDynamic(unsigned char* pixels, int depth16, int bgr, int alpha, int width, int height,
        int stride, const int* global, const int* local, const int* fusion, int strength, int wb)
        = 0;
    virtual ~IVXMProcessingDelegate() = default;
};
