// Lossless JPEG decoding: table-driven Huffman decoding with a look-ahead
// table that resolves the code and its additional bits together, a 64-bit
// bit buffer, and one row loop per selection value.
#include <algorithm>
#include <cstring>
#include <memory>

#include "dicom/codecs/uLosslessJpeg.h"
#include "dicom/codecs/uLosslessJpegCommon.h"

namespace NUV_dicom {

using namespace lossless;

namespace {

// Eleven bits make a table of 2048 entries. A code and its additional bits are resolved in one
// lookup when together they take at most 11 bits. Changing this value resizes the table and moves
// the length at which the slow path starts.
constexpr int kLookBits = 11;
constexpr uint32_t kLookMask = (1u << kLookBits) - 1;

// Look-ahead entry: bits 0-4 the bits to consume; bit 5 set when the entry
// gives the difference itself (bits 8 up, signed), clear when it gives the
// category (bits 8 up) whose additional bits still follow; bit 6 marks a
// category that lossless coding does not know. 0: code longer than kLookBits.
constexpr int32_t kResolved = 0x20;
constexpr int32_t kBadCategory = 0x40;

// Difference from a category and its additional bits (T.81 F.2.2.1).
inline int Extend(int v, int category) {
    // In category 3 the values 4 to 7 stand for themselves and 0 to 3 stand for -7 to -4: 2 gives
    // 2 - 8 + 1 = -5. The category must be at least 1, or the shift count would be negative, so
    // callers handle category 0 themselves.
    return v < (1 << (category - 1)) ? v - (1 << category) + 1 : v;
}

// One Huffman table in two forms: fast answers codes of up to 11 bits by lookup, while maxCode,
// valueOffset and values let the slow path find longer ones length by length.
struct DecodeTable {
    int32_t fast[1 << kLookBits];
    int32_t maxCode[18];      // largest code of each length, -1 when none
    int32_t valueOffset[17];  // value index = code + valueOffset[length]
    uint8_t values[256];
    bool defined = false;

    // Numbers the codes in increasing order, doubling the running code at each new length, then
    // fills the look-ahead table. The definition must hold at most 256 codes, which ReadTables
    // ensures, because codes and sizes have that many places.
    bool Build(const HuffmanTableDefinition& definition) {
        int32_t code = 0;
        int k = 0;
        uint16_t codes[256];
        uint8_t sizes[256];
        for (int length = 1; length <= 16; ++length) {
            // Taken before the codes of this length are numbered. With two codes of length 2 and
            // one of length 3, the latter is code 4 (binary 100) at index 2, so the offset is 2 -
            // 4 = -2.
            valueOffset[length] = k - code;
            for (int i = 0; i < definition.counts[length]; ++i) {
                codes[k] = uint16_t(code);
                sizes[k] = uint8_t(length);
                ++code;
                ++k;
            }
            // With -1 for an unused length, each code compares greater and the slow path moves on
            // to the next length.
            maxCode[length] = definition.counts[length] ? code - 1 : -1;
            // Three codes of length 1 would bring code to 3, above 2, and are refused. This check
            // must come before the fill below, since it keeps first | fill inside the table.
            if (code > (1 << length)) return false;  // more codes than the length allows
            code <<= 1;
        }
        maxCode[17] = INT32_MAX;
        std::memcpy(values, definition.values, sizeof values);

        std::memset(fast, 0, sizeof fast);
        for (int i = 0; i < k; ++i) {
            const int length = sizes[i];
            if (length > kLookBits) continue;
            const int category = values[i];
            const int spare = kLookBits - length;
            // A code is repeated for each pattern of the bits behind it: binary 101 leaves 8 spare
            // bits and fills entries 1280 to 1535.
            const uint32_t first = uint32_t(codes[i]) << spare;
            for (uint32_t fill = 0; fill < (1u << spare); ++fill) {
                int32_t entry;
                if (category > 16) {
                    // The length bits stay 0, which sends the entry to the slow path, where the
                    // flag is tested and the row fails.
                    entry = kBadCategory;
                } else if (category == 0 || category == 16) {
                    // These two categories have no additional bits, so only the code itself is
                    // consumed.
                    entry = int32_t(uint32_t(category == 0 ? 0 : 32768) << 8) | kResolved | length;
                } else if (category <= spare) {
                    // The additional bits are the top ones of the spare bits. For a 3-bit code of
                    // category 2, a fill of binary 10000000 gives v = 2, the difference 2 and 5
                    // bits to consume.
                    const int v = int(fill >> (spare - category)) & ((1 << category) - 1);
                    // The shift is done unsigned because the difference may be negative; reading
                    // it back with a signed shift by 8 restores the sign.
                    entry = int32_t(uint32_t(Extend(v, category)) << 8) | kResolved | (length + category);
                } else {
                    // The code is known but its additional bits reach past the 11 in view, so
                    // DecodeDifference reads them separately.
                    entry = (category << 8) | length;
                }
                fast[first | fill] = entry;
            }
        }
        defined = true;
        return true;
    }
};

// Bits of the entropy-coded data, most significant first, with the 0xFF 0x00
// stuffing removed. At a marker or the end of the data it feeds zero bits and
// counts them, so that a row that used any of them is known to be short.
struct BitReader {
    const uint8_t* data;
    size_t size;
    size_t pos;
    uint64_t acc = 0;  // the low `bits` bits are unread
    int bits = 0;
    int64_t padding = 0;  // zero bits fed past the data

    // Leaves at least 56 unread bits. One difference takes at most 31, a 16-bit code and 15
    // additional bits, so a single refill is enough for it.
    void Refill() {
        while (bits <= 56) {
            if (pos + 8 <= size) {
                uint64_t word;
                std::memcpy(&word, data + pos, 8);
                // Fast path: eight bytes without 0xFF need no unstuffing.
                const uint64_t inverted = ~word;
                // A byte of 0xFF becomes 0 when inverted, and this expression is nonzero exactly
                // when some byte of the inverted word is 0. It tests eight bytes at once for both
                // stuffing and markers.
                if (((inverted - 0x0101010101010101ull) & ~inverted & 0x8080808080808080ull) == 0) {
                    // The load put the first stream byte lowest; the swap brings it to the top,
                    // where the next bits must come from.
                    word = __builtin_bswap64(word);
                    // With 20 bits held, 5 bytes are taken and 60 are held. The limit of 7 matters
                    // when the buffer is empty: taking 8 would shift acc by 64, which is
                    // undefined.
                    const int take = std::min(7, (64 - bits) >> 3);
                    acc = (acc << (take * 8)) | (word >> (64 - take * 8));
                    pos += size_t(take);
                    bits += take * 8;
                    return;
                }
            }
            if (pos < size) {
                const uint8_t b = data[pos];
                if (b != 0xFF) {
                    ++pos;
                    acc = acc << 8 | b;
                    bits += 8;
                    continue;
                }
                // A 0xFF followed by 0 is a data byte of 0xFF; both bytes are passed over and one
                // is kept. With another byte after it, or none, the reader falls through to
                // padding.
                if (pos + 1 < size && data[pos + 1] == 0) {
                    pos += 2;
                    acc = acc << 8 | 0xFF;
                    bits += 8;
                    continue;
                }
            }
            // pos stays where it is, so the marker is still there for NextMarker, and once padding
            // has begun no real data follows it until Reset.
            acc <<= 8;
            bits += 8;
            padding += 8;
        }
    }

    // Padding sits behind the real bits, so it is used last. With 24 bits fed and 20 still unread,
    // 4 have been used; with 24 unread, none have.
    bool UsedPadding() const { return padding > bits; }

    // Drops the bits left at the end of a restart interval along with the padding count. The
    // caller sets pos to the byte after the marker itself.
    void Reset() {
        acc = 0;
        bits = 0;
        padding = 0;
    }
};

// Decodes one difference; false for a code or category that the table does
// not allow. The reader holds at least 32 bits on entry.
inline bool DecodeDifferenceSlow(BitReader& br, const DecodeTable& table, int32_t entry, int& diff) {
    if (entry & kBadCategory) return false;
    // The lookup has already ruled out codes of up to 11 bits, so the search begins at 12 and adds
    // one bit at a time. Beyond 16 bits the pattern is no code of this table.
    int length = kLookBits + 1;
    int32_t code = int32_t((br.acc >> (br.bits - length)) & ((1u << length) - 1));
    while (code > table.maxCode[length]) {
        ++length;
        if (length > 16) return false;
        code = int32_t((br.acc >> (br.bits - length)) & ((1u << length) - 1));
    }
    br.bits -= length;
    const int category = table.values[code + table.valueOffset[length]];
    if (category > 16) return false;
    if (category == 0 || category == 16) {
        diff = category == 0 ? 0 : 32768;
        return true;
    }
    const int v = int((br.acc >> (br.bits - category)) & ((1u << category) - 1));
    br.bits -= category;
    diff = Extend(v, category);
    return true;
}

inline bool DecodeDifference(BitReader& br, const DecodeTable& table, int& diff) {
    if (br.bits < 32) br.Refill();
    // Peeks at the next 11 bits without consuming them; the entry then tells how many belong to
    // this difference.
    const int32_t entry = table.fast[(br.acc >> (br.bits - kLookBits)) & kLookMask];
    if (entry & kResolved) {
        br.bits -= entry & 31;
        diff = entry >> 8;
        return true;
    }
    // A length of 0 means either a code longer than 11 bits or a bad category. This test must
    // follow the one for resolved entries and come before the length is subtracted.
    if ((entry & 31) == 0) return DecodeDifferenceSlow(br, table, entry, diff);
    br.bits -= entry & 31;
    const int category = entry >> 8;
    const int v = int((br.acc >> (br.bits - category)) & ((1u << category) - 1));
    br.bits -= category;
    diff = Extend(v, category);
    return true;
}

struct Component {
    int id = 0;
    int h = 0, v = 0;
};

// One scan: which frame components it holds and their tables.
struct Scan {
    int count = 0;
    int position[kMaxComponents] = {};  // index of each scan component within a pixel
    const DecodeTable* table[kMaxComponents] = {};
    int ss = 0;
    int pt = 0;
};

struct Frame {
    int width = 0, height = 0, precision = 0, components = 0;
    Component component[kMaxComponents];
};

// Rows of one scan. `out` is the whole frame; a pixel holds `stride` samples.
class ScanDecoder {
public:
    // The reader and the scan are held by reference and must outlive this object; DecodeScan keeps
    // all three as locals of one call. Sharing the reader also lets DecodeScan reset it between
    // rows.
    ScanDecoder(BitReader& br, const Scan& scan, uint8_t* out, int width, int stride, int firstPrediction)
        : br_(br), scan_(scan), out_(out), width_(size_t(width)), stride_(size_t(stride)),
          first_(firstPrediction) {}

    // A row whose prediction starts from the initial value and runs from the left.
    bool RestartRow(int y) {
        uint8_t* row = RowStart(y);
        if (scan_.count == 1) {
            const DecodeTable& table = *scan_.table[0];
            const size_t pos = size_t(scan_.position[0]);
            int ra = first_;
            for (size_t x = 0; x < width_; ++x) {
                int diff;
                if (!DecodeDifference(br_, table, diff)) return false;
                // Sums wrap modulo 2^16: 65535 + 3 gives 2, and 2 - 5 gives 65533. The mask keeps
                // the running value an unsigned sample for the next prediction.
                ra = (ra + diff) & 0xFFFF;
                StoreSample(row, x * stride_ + pos, unsigned(ra));
            }
            return true;
        }
        int ra[kMaxComponents];
        // Each component predicts from its own left neighbour, so each needs its own running value
        // even though their differences alternate in the stream.
        for (int c = 0; c < scan_.count; ++c) ra[c] = first_;
        for (size_t x = 0; x < width_; ++x)
            for (int c = 0; c < scan_.count; ++c) {
                int diff;
                if (!DecodeDifference(br_, *scan_.table[c], diff)) return false;
                ra[c] = (ra[c] + diff) & 0xFFFF;
                StoreSample(row, x * stride_ + size_t(scan_.position[c]), unsigned(ra[c]));
            }
        return true;
    }

    bool PredictedRow(int y) {
        // The selection value is turned into a template argument once a row, so the choice of
        // predictor is not repeated for each sample.
        switch (scan_.ss) {
            case 1: return Row<1>(y);
            case 2: return Row<2>(y);
            case 3: return Row<3>(y);
            case 4: return Row<4>(y);
            case 5: return Row<5>(y);
            case 6: return Row<6>(y);
            case 7: return Row<7>(y);
            default: return Row<0>(y);
        }
    }

private:
    uint8_t* RowStart(int y) const { return out_ + size_t(y) * width_ * stride_ * 2; }

    template <int Ss>
    bool Row(int y) {
        uint8_t* row = RowStart(y);
        // Valid only from the second row on; DecodeScan sends row 0 to RestartRow, which reads
        // nothing above it.
        const uint8_t* above = row - width_ * stride_ * 2;
        // With a single component, the left and above-left samples can be carried along in
        // variables, leaving one load from the row above for each pixel.
        if (scan_.count == 1 && stride_ == 1) {
            const DecodeTable& table = *scan_.table[0];
            int diff;
            if (!DecodeDifference(br_, table, diff)) return false;
            // The first pixel of a row has no left neighbour, so it is predicted from the sample
            // above whatever the selection value. That sample then serves as the above-left one of
            // the second pixel.
            int rc = LoadSample(above, 0);
            int ra = (rc + diff) & 0xFFFF;
            StoreSample(row, 0, unsigned(ra));
            for (size_t x = 1; x < width_; ++x) {
                const int rb = LoadSample(above, x);
                if (!DecodeDifference(br_, table, diff)) return false;
                ra = (Predict<Ss>(ra, rb, rc) + diff) & 0xFFFF;
                StoreSample(row, x, unsigned(ra));
                rc = rb;
            }
            return true;
        }
        for (int c = 0; c < scan_.count; ++c) {
            const size_t pos = size_t(scan_.position[c]);
            int diff;
            if (!DecodeDifference(br_, *scan_.table[c], diff)) return false;
            // A negative difference wraps in unsigned arithmetic, and the mask brings the sum back
            // to the right 16-bit value.
            StoreSample(row, pos, (LoadSample(above, pos) + unsigned(diff)) & 0xFFFF);
        }
        for (size_t x = 1; x < width_; ++x)
            for (int c = 0; c < scan_.count; ++c) {
                const size_t i = x * stride_ + size_t(scan_.position[c]);
                // Stepping back by the stride reaches the same component of the previous pixel,
                // not the neighbouring component.
                const int ra = LoadSample(row, i - stride_);
                const int rb = LoadSample(above, i);
                const int rc = LoadSample(above, i - stride_);
                int diff;
                if (!DecodeDifference(br_, *scan_.table[c], diff)) return false;
                StoreSample(row, i, unsigned(Predict<Ss>(ra, rb, rc) + diff) & 0xFFFF);
            }
        return true;
    }

    BitReader& br_;
    const Scan& scan_;
    uint8_t* out_;
    size_t width_;
    size_t stride_;
    int first_;
};

// The marker-level reader of one stream and the state of one decode.
class FrameDecoder {
public:
    FrameDecoder(const uint8_t* stream, size_t size) : data_(stream), size_(size) {}

    // Reads the frame header, then scans until each component has been decoded, since the
    // components may share one scan or come in several. Tables and the restart interval persist
    // from one scan to the next unless the stream redefines them.
    TojLosslessResult Decode(uint8_t* output, size_t outputSize, int width, int height, int components) {
        if (size_ < 2 || data_[0] != 0xFF || data_[1] != SOI) return TojLosslessResult::Corrupt;
        pos_ = 2;
        int marker = 0;
        if (!TablePhase(marker)) return TojLosslessResult::Corrupt;
        if (marker != SOF0 && marker != SOF1 && marker != SOF3) return TojLosslessResult::NotThisFrame;
        if (!ReadFrameHeader()) return TojLosslessResult::Corrupt;
        if (frame_.width != width || frame_.height != height || frame_.components != components)
            return TojLosslessResult::NotThisFrame;
        const uint64_t needed = uint64_t(width) * uint64_t(height) * uint64_t(components) * 2;
        // This must come before the first scan, because the row loops write without checking
        // bounds.
        if (outputSize < needed) return TojLosslessResult::Corrupt;

        bool decodedComponent[kMaxComponents] = {};
        int scans = 0;
        for (;;) {
            if (!TablePhase(marker)) return TojLosslessResult::Corrupt;
            // Another marker or the end of the stream stops the loop. The checks after it then
            // tell a stream with no scan from one that lacks a component.
            if (marker != SOS) break;
            Scan scan;
            if (!ReadScanHeader(scan)) return TojLosslessResult::Corrupt;
            if (!DecodeScan(scan, output)) return TojLosslessResult::Corrupt;
            for (int c = 0; c < scan.count; ++c) decodedComponent[scan.position[c]] = true;
            ++scans;
            bool all = true;
            for (int c = 0; c < components; ++c) all = all && decodedComponent[c];
            if (all) break;  // the decoder does not look for EOI
            if (pos_ >= size_) return TojLosslessResult::Corrupt;
        }
        if (scans == 0) return TojLosslessResult::NotThisFrame;
        for (int c = 0; c < components; ++c)
            if (!decodedComponent[c]) return TojLosslessResult::Corrupt;
        return TojLosslessResult::Decoded;
    }

    // Reads markers up to the first scan and gives its selection value.
    int FirstSelectionValue() {
        if (size_ < 2 || data_[0] != 0xFF || data_[1] != SOI) return 0;
        pos_ = 2;
        int marker = 0;
        if (!TablePhase(marker) || (marker != SOF0 && marker != SOF1 && marker != SOF3)) return 0;
        if (!ReadFrameHeader() || !TablePhase(marker) || marker != SOS) return 0;
        Scan scan;
        return ReadScanHeader(scan) ? scan.ss : 0;
    }

private:
    // Finds the next marker from pos_: skips to 0xFF, over fill bytes 0xFF,
    // and takes the byte after them unless it is 0.
    bool NextMarker(int& marker) {
        while (pos_ < size_) {
            // Ordinary bytes are passed over, including entropy-coded data left after a scan. FF
            // FF C3 gives C3, while FF 00 is stuffed data and the search goes on.
            if (data_[pos_++] != 0xFF) continue;
            while (pos_ < size_ && data_[pos_] == 0xFF) ++pos_;
            if (pos_ >= size_) return false;
            const uint8_t code = data_[pos_++];
            if (code != 0) {
                marker = code;
                return true;
            }
        }
        return false;
    }

    // The body of a segment: its length (at least 2) must fit the stream.
    bool Segment(const uint8_t*& body, size_t& length) {
        // Comparing the bytes that remain avoids a sum that could wrap; pos_ does not exceed
        // size_. The length counts its own two bytes, so 00 04 announces a body of 2 bytes.
        if (size_ - pos_ < 2) return false;
        const size_t total = size_t(data_[pos_]) << 8 | data_[pos_ + 1];
        if (total < 2 || size_ - pos_ < total) return false;
        body = data_ + pos_ + 2;
        length = total - 2;
        pos_ += total;
        return true;
    }

    // Takes table segments until a frame, scan or image marker; false on a
    // stream error.
    bool TablePhase(int& marker) {
        for (;;) {
            if (!NextMarker(marker)) {
                marker = -1;  // the stream ended
                return true;
            }
            // Frame markers (DAC aside) and the image and scan markers end the phase.
            if ((marker >= 0xC0 && marker <= 0xCF && marker != DHT && marker != 0xCC) || marker == SOI ||
                marker == EOI || marker == SOS)
                return true;
            // These markers stand alone. Reading a length after one would swallow the bytes that
            // follow.
            if ((marker >= RST0 && marker <= RST0 + 7) || marker == TEM) continue;
            if (marker == DQT) return false;
            const uint8_t* body;
            size_t length;
            if (!Segment(body, length)) return false;
            if (marker == DHT && !ReadTables(body, length)) return false;
            if (marker == DRI) {
                if (length != 2) return false;
                // Kept for the scans that follow; an interval of 0 turns restarts off. Other
                // segments need no handling, since Segment has already moved past them.
                restartInterval_ = int(body[0]) << 8 | body[1];
            }
        }
    }

    bool ReadTables(const uint8_t* body, size_t length) {
        size_t i = 0;
        while (i < length) {
            // Each table begins with one byte for class and number and 16 counts. The loop goes
            // round again because one segment may hold several tables.
            if (length - i < 17) return false;
            const int classAndNumber = body[i];
            if ((classAndNumber >> 4) != 0 || (classAndNumber & 15) > 3) return false;
            HuffmanTableDefinition definition;
            int total = 0;
            for (int l = 1; l <= 16; ++l) {
                definition.counts[l] = body[i + size_t(l)];
                total += definition.counts[l];
            }
            i += 17;
            // Sixteen counts of up to 255 could add up to 4080, so the total is limited to the 256
            // places of the value array before anything is copied.
            if (total > 256 || length - i < size_t(total)) return false;
            std::memcpy(definition.values, body + i, size_t(total));
            definition.valueCount = total;
            i += size_t(total);
            if (!tables_[classAndNumber & 15].Build(definition)) return false;
        }
        return true;
    }

    bool ReadFrameHeader() {
        const uint8_t* b;
        size_t length;
        if (!Segment(b, length) || length < 6) return false;
        frame_.precision = b[0];
        frame_.height = int(b[1]) << 8 | b[2];
        frame_.width = int(b[3]) << 8 | b[4];
        frame_.components = b[5];
        if (frame_.width < 1 || frame_.height < 1 || frame_.components < 1 || frame_.components > kMaxComponents)
            return false;
        if (frame_.precision < 2 || frame_.precision > 16) return false;
        if (length != 6 + 3 * size_t(frame_.components)) return false;
        for (int c = 0; c < frame_.components; ++c) {
            const uint8_t* p = b + 6 + 3 * c;
            frame_.component[c] = {p[0], p[1] >> 4, p[1] & 15};
            // Only 1 x 1 sampling is accepted. The row loops depend on it: each component has
            // exactly one sample in each pixel.
            if (frame_.component[c].h != 1 || frame_.component[c].v != 1) return false;
        }
        return true;
    }

    bool ReadScanHeader(Scan& scan) {
        const uint8_t* b;
        size_t length;
        if (!Segment(b, length) || length < 1) return false;
        scan.count = b[0];
        if (scan.count < 1 || scan.count > frame_.components || length != 4 + 2 * size_t(scan.count)) return false;
        for (int c = 0; c < scan.count; ++c) {
            const int id = b[1 + 2 * c];
            const int tableNumber = b[2 + 2 * c] >> 4;
            int position = -1;
            for (int f = 0; f < frame_.components; ++f)
                if (frame_.component[f].id == id) position = f;
            // A table must have been defined before the scan that names it. The scan keeps a
            // pointer into tables_, which stays unchanged until the scan is decoded, as new tables
            // are read only between scans.
            if (position < 0 || tableNumber > 3 || !tables_[tableNumber].defined) return false;
            for (int earlier = 0; earlier < c; ++earlier)
                if (scan.position[earlier] == position) return false;
            scan.position[c] = position;
            scan.table[c] = &tables_[tableNumber];
        }
        const uint8_t* tail = b + 1 + 2 * scan.count;
        scan.ss = tail[0];
        scan.pt = tail[2] & 15;
        // A point transform below the precision keeps the shift that forms the first prediction
        // from going negative.
        if (scan.ss > 7 || scan.pt >= frame_.precision) return false;
        return true;
    }

    bool DecodeScan(const Scan& scan, uint8_t* output) {
        const int width = frame_.width;
        int rowsPerInterval = 0;
        if (restartInterval_ > 0) {
            // Restarts are handled only between rows. At width 512 an interval of 1024 means 2
            // rows, while 700 is refused.
            if (restartInterval_ % width != 0) return false;
            rowsPerInterval = restartInterval_ / width;
        }
        BitReader br{data_, size_, pos_};
        // The first prediction is half the range of the coded samples: 2048 for 12 bits without a
        // point transform, 8192 for 16 bits with a transform of 2.
        ScanDecoder rows(br, scan, output, width, frame_.components, 1 << (frame_.precision - scan.pt - 1));
        int rowsLeft = rowsPerInterval;
        int nextRestart = 0;
        for (int y = 0; y < frame_.height; ++y) {
            bool restartRow = y == 0;
            // A restart marker is sought only when another row is due, so none is needed after the
            // last row.
            if (rowsPerInterval > 0 && rowsLeft == 0) {
                // The interval's data must have been complete before its marker.
                pos_ = br.pos;
                int marker;
                // Restart markers count from 0 to 7 and begin again. A number out of turn shows
                // that an interval was lost or repeated, and decoding fails.
                if (!NextMarker(marker) || marker != RST0 + nextRestart) return false;
                br.pos = pos_;
                br.Reset();
                nextRestart = (nextRestart + 1) & 7;
                rowsLeft = rowsPerInterval;
                restartRow = true;
            }
            if (!(restartRow ? rows.RestartRow(y) : rows.PredictedRow(y))) return false;
            // Checked after each row, so a short stream fails at the first row that used padding
            // instead of filling the rest of the frame from zero bits.
            if (br.UsedPadding()) return false;
            if (rowsPerInterval > 0) --rowsLeft;
        }
        pos_ = br.pos;
        // Scaling waits until the rows are done, because prediction works on the unscaled samples.
        if (scan.pt > 0) ScaleByPointTransform(scan, output);
        return true;
    }

    void ScaleByPointTransform(const Scan& scan, uint8_t* output) const {
        const size_t pixels = size_t(frame_.width) * size_t(frame_.height);
        const size_t stride = size_t(frame_.components);
        for (size_t i = 0; i < pixels; ++i)
            for (int c = 0; c < scan.count; ++c) {
                const size_t at = i * stride + size_t(scan.position[c]);
                // With a transform of 2, a sample of 5 becomes 20. Only the components of this
                // scan are touched, so those of another scan are not scaled twice.
                StoreSample(output, at, (unsigned(LoadSample(output, at)) << scan.pt) & 0xFFFF);
            }
    }

    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
    int restartInterval_ = 0;
    Frame frame_;
    DecodeTable tables_[4];
};

}  // namespace

TojLosslessResult DecodeLosslessFrame(const uint8_t* stream, size_t streamSize, uint8_t* output, size_t outputSize,
                                      int width, int height, int components) {
    if (!stream || !output || width < 1 || height < 1 || components < 1 || components > kMaxComponents)
        return TojLosslessResult::NotThisFrame;
    // The decoder holds four look-ahead tables of 8192 bytes each, so it is placed on the heap
    // instead of the caller's stack. A new one for each call means no tables carry over between
    // frames.
    auto decoder = std::make_unique<FrameDecoder>(stream, streamSize);
    return decoder->Decode(output, outputSize, width, height, components);
}

int LosslessSelectionValue(const uint8_t* stream, size_t streamSize) {
    if (!stream) return 0;
    auto decoder = std::make_unique<FrameDecoder>(stream, streamSize);
    return decoder->FirstSelectionValue();
}

}  // namespace NUV_dicom
