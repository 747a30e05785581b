// Byte work 64 bytes a step, on machines that compress and expand the bytes
// of a vector by a mask (x86-64 with AVX-512 VBMI2): text mode's decode and
// encode, and the copy of the 7-bit bytes of a block. Elsewhere, or when the
// machine lacks them, the steps take nothing and the callers' narrower steps
// do the whole block. Only the layer's own code uses these.
#pragma once

namespace con {

// Whether this machine has the wide steps.
bool wide_steps();

// Decoding: moves the bytes from in to out without each CR that stands
// before an LF, 64 bytes a step while 65 or more are left before end, and
// leaves in and out after them. A step writes 64 bytes from out on, which
// may lie in the same buffer up to in itself.
void decode_wide(unsigned char*& out, const unsigned char*& in, const unsigned char* end);

// Encoding: moves the bytes from in to out with a CR before each LF, 32
// bytes a step (the last one fewer) while out is not past out_last, and
// leaves in and out after them. A step writes 64 bytes from out on.
void encode_wide(unsigned char*& out, const unsigned char* out_last, const unsigned char*& in,
                 const unsigned char* end);

// The 7-bit bytes: copies those below 128 from in to out, in their order,
// 64 bytes a step, up to end, and leaves in and out after them. Nothing is
// written past the bytes copied.
void seven_bit_wide(unsigned char*& out, const unsigned char*& in, const unsigned char* end);

} // namespace con
