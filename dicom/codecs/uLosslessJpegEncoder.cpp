// Lossless JPEG encoding: one pass counts the difference categories of all
// seven predictors, optimal Huffman tables (T.81 Annex K.2) are built for
// each, and the image is coded once with the predictor that costs the fewest
// bits. No restart intervals, no point transform.
#include <algorithm>
#include <array>
#include <cstdio>
#include <vector>

#include "dicom/codecs/uLosslessJpeg.h"
#include "dicom/codecs/uLosslessJpegCommon.h"

namespace NUV_dicom {

using namespace lossless;

namespace {

constexpr int kCategories = 17;  // 0..16
using Frequencies = std::array<uint32_t, kCategories>;

// Difference reduced modulo 2^16 to -32768..32767.
inline int Wrap(int diff) { return int(int16_t(uint16_t(diff))); }

// T.81 Annex K.2: code sizes from frequencies, limited to 16 bits, with a
// reserved code point so that no code is all ones.
HuffmanTableDefinition BuildOptimalTable(const Frequencies& counted) {
    // Only indexes 0 to 16 and 256 can be non-zero. Index 256 is the reserved symbol, which lies
    // outside the byte range and so can't collide with a real category.
    constexpr int kSymbols = 257;
    int64_t freq[kSymbols] = {};
    for (int k = 0; k < kCategories; ++k) freq[k] = counted[size_t(k)];
    // Its count of 1 also guarantees that a lone category is merged once and gets a 1-bit code,
    // instead of ending with length 0.
    freq[256] = 1;
    int codeSize[kSymbols] = {};
    // Each tree is kept as a chain of its symbols: others[i] is the next member, -1 the end.
    int others[kSymbols];
    std::fill(std::begin(others), std::end(others), -1);

    // Each round joins the two lightest trees, which puts every symbol in both one level deeper.
    // With counts 5 and 2 for categories 0 and 1, the reserved symbol (1) first joins category 1,
    // then that tree of weight 3 joins category 0, giving sizes 1, 2 and 2.
    for (;;) {
        int c1 = -1, c2 = -1;
        int64_t v = INT64_MAX;
        // The <= lets the highest index win a tie, so the reserved symbol is picked ahead of a
        // category that also has count 1 and ends up among the longest codes.
        for (int i = 0; i < kSymbols; ++i)
            if (freq[i] && freq[i] <= v) {
                v = freq[i];
                c1 = i;
            }
        v = INT64_MAX;
        for (int i = 0; i < kSymbols; ++i)
            if (freq[i] && freq[i] <= v && i != c1) {
                v = freq[i];
                c2 = i;
            }
        if (c2 < 0) break;
        // The weights must be updated before the walks below, which move c1 and c2 along their
        // chains.
        freq[c1] += freq[c2];
        freq[c2] = 0;
        ++codeSize[c1];
        while (others[c1] >= 0) {
            c1 = others[c1];
            ++codeSize[c1];
        }
        // c1 is now the tail of its chain, so this appends the whole chain of c2.
        others[c1] = c2;
        ++codeSize[c2];
        while (others[c2] >= 0) {
            c2 = others[c2];
            ++codeSize[c2];
        }
    }

    int bits[33] = {};
    for (int i = 0; i < kSymbols; ++i)
        if (codeSize[i]) ++bits[std::min(codeSize[i], 32)];  // sizes stay far below 32 for 18 symbols
    // Shortens codes over 16 bits without changing the number of codes or the total code space.
    // Two codes of length i give way to one of length i - 1, and a shorter code of length j is
    // split into two of length j + 1. With one code each at lengths 1 to 16 and two at 17, the
    // result is one each at 1 to 14 and four at 16.
    for (int i = 32; i > 16; --i)
        while (bits[i] > 0) {
            int j = i - 2;
            while (bits[j] == 0) --j;
            bits[i] -= 2;
            bits[i - 1] += 1;
            bits[j + 1] += 2;
            bits[j] -= 1;
        }
    int largest = 16;
    while (largest > 0 && bits[largest] == 0) --largest;
    // The last code of the greatest length would be all ones, so dropping one there is enough,
    // whichever symbol held it.
    bits[largest] -= 1;  // the reserved code point

    HuffmanTableDefinition definition;
    for (int l = 1; l <= 16; ++l) definition.counts[l] = uint8_t(bits[l]);
    // Sizes here are those before the 16-bit limit, but only their order matters: lengths are
    // handed out from counts, shortest first. The reserved symbol is never listed, which matches
    // the code removed above.
    for (int size = 1; size <= 32; ++size)
        for (int k = 0; k < kCategories; ++k)
            if (codeSize[k] == size) definition.values[definition.valueCount++] = uint8_t(k);
    return definition;
}

// Codes and code lengths of the categories (T.81 Annex C); length 0 = no code.
struct EncodeTable {
    uint16_t code[kCategories] = {};
    uint8_t length[kCategories] = {};

    // Codes of one length are consecutive, and the counter doubles on moving to the next length,
    // even past lengths with no codes. One code of length 1 and one of length 2 become 0 and
    // binary 10.
    explicit EncodeTable(const HuffmanTableDefinition& definition) {
        uint32_t next = 0;
        int k = 0;
        for (int l = 1; l <= 16; ++l) {
            for (int i = 0; i < definition.counts[l]; ++i, ++k) {
                const int value = definition.values[k];
                if (value < kCategories) {
                    code[value] = uint16_t(next);
                    length[value] = uint8_t(l);
                }
                ++next;
            }
            next <<= 1;
        }
    }
};

// Size of the scan data in bits, without tables or stuffed bytes. Ten differences of category 3
// with a 2-bit code cost 10 * (2 + 3) = 50. Category 16 carries no additional bits.
uint64_t CodedBits(const Frequencies& freq, const EncodeTable& table) {
    uint64_t total = 0;
    for (int k = 0; k < kCategories; ++k)
        total += uint64_t(freq[size_t(k)]) * uint64_t(table.length[k] + (k < 16 ? k : 0));
    return total;
}

class ByteWriter {
public:
    ByteWriter(uint8_t* out, size_t size) : out_(out), size_(size) {}

    // Once the buffer is full, further bytes are dropped and the flag stays set, so callers may
    // test it late.
    void Byte(unsigned b) {
        if (pos_ < size_) out_[pos_++] = uint8_t(b);
        else overflow_ = true;
    }
    void Word(unsigned w) {
        Byte(w >> 8);
        Byte(w & 0xFF);
    }
    // Bypasses the bit accumulator and the stuffing, so pending bits have to be flushed before a
    // marker follows coded data.
    void Marker(uint8_t code) {
        Byte(0xFF);
        Byte(code);
    }

    // Entropy-coded bits, most significant first; 0xFF is followed by 0x00.
    void Bits(uint32_t value, int count) {
        // At most 7 bits are pending and a call adds at most 31, so 64 bits suffice. Bits already
        // written stay above the pending ones and are masked off on output.
        acc_ = (acc_ << count) | (value & ((1ull << count) - 1));
        bits_ += count;
        while (bits_ >= 8) {
            bits_ -= 8;
            const unsigned b = unsigned(acc_ >> bits_) & 0xFF;
            Byte(b);
            if (b == 0xFF) Byte(0);
        }
    }
    // Completes the last byte with one bits.
    void FlushBits() {
        // With 3 bits pending, five ones are added. Going through Bits means that a final 0xFF is
        // stuffed as well.
        if (bits_ > 0) Bits(0x7F, 8 - bits_);
    }

    size_t Position() const { return pos_; }
    bool Overflow() const { return overflow_; }

private:
    uint8_t* out_;
    size_t size_;
    size_t pos_ = 0;
    uint64_t acc_ = 0;
    int bits_ = 0;
    bool overflow_ = false;
};

// Codes one frame of pixel-interleaved samples, which it borrows and reads twice: ChoosePredictor
// counts differences and sets ss_ and specs_, then CodeRows computes the same differences again
// and writes them. Arguments are expected to be range-checked by the caller.
class FrameEncoder {
public:
    FrameEncoder(const uint8_t* samples, int width, int height, int precision, int components, int selectionValue)
        : samples_(samples), width_(size_t(width)), height_(size_t(height)), precision_(precision),
          components_(size_t(components)), only_(selectionValue) {}

    int64_t Encode(uint8_t* output, size_t outputSize) {
        // Must come first, since the headers below write the tables and selection value it picks.
        ChoosePredictor();
        ByteWriter out(output, outputSize);
        out.Marker(SOI);
        out.Marker(SOF3);
        out.Word(8 + 3 * unsigned(components_));
        out.Byte(unsigned(precision_));
        out.Word(unsigned(height_));
        out.Word(unsigned(width_));
        out.Byte(unsigned(components_));
        for (size_t c = 0; c < components_; ++c) {
            out.Byte(unsigned(c));  // identifier
            out.Byte(0x11);         // sampling factors 1 x 1
            out.Byte(0);            // no quantisation table
        }
        for (size_t c = 0; c < components_; ++c) {
            const HuffmanTableDefinition& definition = specs_[c];
            out.Marker(DHT);
            // 19 is 2 length bytes, 1 table identifier and 16 counts.
            out.Word(19 + unsigned(definition.valueCount));
            out.Byte(unsigned(c));
            for (int l = 1; l <= 16; ++l) out.Byte(definition.counts[l]);
            for (int i = 0; i < definition.valueCount; ++i) out.Byte(definition.values[i]);
        }
        out.Marker(SOS);
        out.Word(6 + 2 * unsigned(components_));
        out.Byte(unsigned(components_));
        for (size_t c = 0; c < components_; ++c) {
            out.Byte(unsigned(c));
            // The high half names the Huffman table, so component c uses table c defined above.
            out.Byte(unsigned(c) << 4);
        }
        out.Byte(unsigned(ss_));
        out.Byte(0);
        out.Byte(0);
        if (!CodeRows(out)) return -1;
        // Up to 7 bits may still be pending and would be lost if the end marker came first.
        out.FlushBits();
        out.Marker(EOI);
        return out.Overflow() ? -1 : int64_t(out.Position());
    }

private:
    int Sample(size_t x, size_t y, size_t c) const { return LoadSample(samples_, (y * width_ + x) * components_ + c); }

    // The difference of pixel (x, y) for selection value ss, modulo 2^16.
    template <int Ss>
    int Difference(size_t x, size_t y, size_t c) const {
        const int s = Sample(x, y, c);
        // The first pixel is predicted as half the range, 2048 at 12 bits, and the rest of the
        // first row from the left neighbour.
        if (y == 0) return Wrap(s - (x == 0 ? 1 << (precision_ - 1) : Sample(x - 1, 0, c)));
        if (x == 0) return Wrap(s - Sample(0, y - 1, c));
        return Wrap(s - Predict<Ss>(Sample(x - 1, y, c), Sample(x, y - 1, c), Sample(x - 1, y - 1, c)));
    }

    void ChoosePredictor() {
        // shared: the first row and column, which every candidate codes alike.
        std::vector<Frequencies> shared(components_, Frequencies{});
        // Indexed by selection value, so entry 0 stays unused. Counts fit 32 bits: 65535 x 65535
        // pixels are 4294836225 per component.
        std::vector<std::array<Frequencies, 8>> perCandidate(components_);
        for (auto& c : perCandidate) c.fill(Frequencies{});
        for (size_t y = 0; y < height_; ++y)
            for (size_t x = 0; x < width_; ++x)
                for (size_t c = 0; c < components_; ++c) {
                    if (y == 0 || x == 0) {
                        // Difference ignores its template argument on the border, so any selection
                        // value would do here.
                        ++shared[c][size_t(Category(Difference<1>(x, y, c)))];
                        continue;
                    }
                    auto& f = perCandidate[c];
                    ++f[1][size_t(Category(Difference<1>(x, y, c)))];
                    ++f[2][size_t(Category(Difference<2>(x, y, c)))];
                    ++f[3][size_t(Category(Difference<3>(x, y, c)))];
                    ++f[4][size_t(Category(Difference<4>(x, y, c)))];
                    ++f[5][size_t(Category(Difference<5>(x, y, c)))];
                    ++f[6][size_t(Category(Difference<6>(x, y, c)))];
                    ++f[7][size_t(Category(Difference<7>(x, y, c)))];
                }
        uint64_t best = UINT64_MAX;
        for (int candidate = 1; candidate <= 7; ++candidate) {
            if (only_ != 0 && candidate != only_) continue;
            std::vector<HuffmanTableDefinition> specs;
            uint64_t cost = 0;
            for (size_t c = 0; c < components_; ++c) {
                // A copy, to which the border counts are added so that the table covers every
                // difference of the component.
                Frequencies f = perCandidate[c][size_t(candidate)];
                for (int k = 0; k < kCategories; ++k) f[size_t(k)] += shared[c][size_t(k)];
                specs.push_back(BuildOptimalTable(f));
                cost += CodedBits(f, EncodeTable(specs.back()));
            }
            if (cost < best) {  // an equal cost keeps the lower selection value
                best = cost;
                ss_ = candidate;
                specs_ = std::move(specs);
            }
        }
    }

    bool CodeRows(ByteWriter& out) const {
        // Choosing the template once per frame keeps the predictor choice out of the pixel loop.
        switch (ss_) {
            case 1: return CodeRowsWith<1>(out);
            case 2: return CodeRowsWith<2>(out);
            case 3: return CodeRowsWith<3>(out);
            case 4: return CodeRowsWith<4>(out);
            case 5: return CodeRowsWith<5>(out);
            case 6: return CodeRowsWith<6>(out);
            default: return CodeRowsWith<7>(out);
        }
    }

    template <int Ss>
    bool CodeRowsWith(ByteWriter& out) const {
        std::vector<EncodeTable> tables;
        for (const auto& definition : specs_) tables.emplace_back(definition);
        for (size_t y = 0; y < height_; ++y) {
            for (size_t x = 0; x < width_; ++x)
                for (size_t c = 0; c < components_; ++c) {
                    const int diff = Difference<Ss>(x, y, c);
                    const int category = Category(diff);
                    const EncodeTable& table = tables[c];
                    // The tables were built from counts of these same differences, so the samples
                    // must not change between the two passes.
                    if (table.length[category] == 0) return false;
                    uint32_t bits = table.code[category];
                    int count = table.length[category];
                    if (category > 0 && category < 16) {
                        // Negative differences are stored as the low bits of diff - 1. In category
                        // 3, 5 becomes 101 and -5 becomes 010, so the leading bit tells the sign.
                        const uint32_t extra = uint32_t(diff > 0 ? diff : diff - 1) & ((1u << category) - 1);
                        bits = (bits << category) | extra;
                        count += category;
                    }
                    out.Bits(bits, count);
                }
            // Testing once per row is enough, as Byte discards what does not fit.
            if (out.Overflow()) return false;
        }
        return true;
    }

    const uint8_t* samples_;
    size_t width_, height_;
    int precision_;
    size_t components_;
    int only_;  // the selection value asked for, 0 for the best
    int ss_ = 1;
    std::vector<HuffmanTableDefinition> specs_;
};

}  // namespace

uint64_t LosslessEncodeCapacity(int width, int height, int components) {
    if (width < 1 || height < 1 || components < 1) return 0;
    // At most 16 code bits and 15 additional bits per sample, doubled by
    // 0xFF stuffing in the worst case, plus the markers and tables.
    return 1024 + 8 * uint64_t(width) * uint64_t(height) * uint64_t(components);
}

// Returns the number of bytes written, or -1 for bad arguments or an output buffer that is too
// small, which may then be partly filled. Selection value 0 tries all seven predictors, while 1 to
// 7 forces one.
int64_t EncodeLosslessFrame(const uint8_t* samples, uint8_t* output, size_t outputSize, int width, int height,
                            int precision, int components, int selectionValue) {
    if (!samples || !output || width < 1 || height < 1) return -1;
    if (precision < 2 || precision > 16 || components < 1 || components > kMaxComponents) return -1;
    if (selectionValue < 0 || selectionValue > 7) return -1;
    // The frame header holds 16-bit sizes.
    if (width > kMaxDimension || height > kMaxDimension) {
        std::fputs("Maximum image dimension for JFIF is 65535 pixels\n", stderr);
        return -1;
    }
    FrameEncoder encoder(samples, width, height, precision, components, selectionValue);
    return encoder.Encode(output, outputSize);
}

}  // namespace NUV_dicom
