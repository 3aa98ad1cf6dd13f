#pragma once
// The data dictionary: VR, multiplicity, name and retired flag of every
// standard tag, from a constant table compiled into the program.
#include <cstdint>
#include <span>

namespace NUV_dicom {

// What a look-up returns.
struct DDE_INFO {
    const char* VR;  // two upper-case letters; "no" for items and delimiters
    uint32_t VM;     // bits 0-7 maximum (0 = unbounded), 8-15 minimum, 16-23 retired flag
    const char* name;  // Windows-1252 bytes
};

struct DDE_ENTRY {
    uint16_t group;
    uint16_t element;
    DDE_INFO info;
};

struct DDE_GROUP_INFO {
    uint16_t group;
    int32_t first;  // first row of the group
    int32_t end;    // one past its last row
};

inline constexpr uint32_t VMMinimum(uint32_t vm) { return (vm >> 8) & 0xFF; }
inline constexpr uint32_t VMMaximum(uint32_t vm) { return vm & 0xFF; }
inline constexpr bool VMRetired(uint32_t vm) { return ((vm >> 16) & 0xFF) != 0; }

// Stateless accessor: make one on the stack for each look-up.
class DDEInfoTable {
public:
    DDEInfoTable();  // fills the group index on first use, once per process
    ~DDEInfoTable() = default;

    // Never null; the record lives as long as the program.
    const DDE_INFO* GetInfo(uint16_t group, uint16_t element) const;
    // Position 0..49 of the group in the index, or -1.
    int FindGroup(uint16_t group) const;
    // The group index: one entry per group of the table, in table order.
    std::span<const DDE_GROUP_INFO> Groups() const;
};

// The generated table: kDDETableRows rows sorted by tag, then the terminator row.
extern const DDE_ENTRY kDDETable[];
extern const int kDDETableRows;

}  // namespace NUV_dicom
