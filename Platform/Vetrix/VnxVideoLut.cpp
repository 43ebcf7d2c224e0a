/*
 * Exposes C-style calls that read and load a display's video-card table through the gamma tables
 * of SystemServices. Each call checks the display index with isListedDisplay first. Reads go
 * through readTable, which returns a status code. VnxGetCurrentLUTs hands out a per-thread copy of
 * the table. The Dvo calls work on a heap object: DvoNewGammaTable creates it empty,
 * DvoGetGammaTable fills it, DvoGetGammaCount and DvoGetLuts read it, and DvoDisposeGammaTable
 * frees it. DvoGetLuts returns kVnxErrParam until a fill has succeeded.
 */
#include "VnxVideoLut.h"

#include "GammaTable.h"
#include "IGammaTables.h"
#include "ListedDisplay.h"
#include "StatusOut.h"
#include "SystemServices.h"

#include <algorithm>
#include <new>

namespace {

// The display's table; a status code.
int readTable(int displayIndex, GammaTable &table)
{
    if (!isListedDisplay(displayIndex))
        return kVnxErrNotFound;
    // A table of any size other than kEntries counts as a read failure, so every caller gets
    // exactly kEntries values on success.
    if (!SystemServices::instance().gammaTables().gammaTable(displayIndex, table)
        || table.size() != GammaTables::kEntries)
        return kVnxErrSystem;
    return kVnxNoErr;
}

} // namespace

struct DvoGammaTable
{
    int displayIndex = -1;
    GammaTable values;
};

const unsigned short *VnxGetCurrentLUTs(int displayIndex, int *count, int *status)
{
    // Being thread_local keeps the returned pointer valid until this thread calls again, whatever
    // other threads do.
    thread_local GammaTable buffer;
    if (count)
        *count = 0;
    if (!count) {
        setStatus(status, kVnxErrParam);
        return nullptr;
    }
    GammaTable table;
    const int result = readTable(displayIndex, table);
    setStatus(status, result);
    if (result != kVnxNoErr)
        return nullptr;
    // The buffer is overwritten only after a successful read.
    buffer = table;
    *count = buffer.size();
    return buffer.constData();
}

void VnxSetLUTs(int displayIndex, const unsigned short *table, int size, int *status)
{
    if (!table) {
        setStatus(status, kVnxErrParam);
        return;
    }
    if (size != GammaTables::kEntries) {
        setStatus(status, kVnxErrLutSize);
        return;
    }
    if (!isListedDisplay(displayIndex)) {
        setStatus(status, kVnxErrNotFound);
        return;
    }
    const GammaTable values(table, table + size);
    setStatus(status,
        SystemServices::instance().gammaTables().setGammaTable(displayIndex, values)
            ? kVnxNoErr
            : kVnxErrSystem);
}

DvoGammaTable *DvoNewGammaTable(int displayIndex)
{
    if (!isListedDisplay(displayIndex))
        return nullptr;
    auto *table = new (std::nothrow) DvoGammaTable;
    if (table)
        table->displayIndex = displayIndex;
    return table;
}

int DvoGetGammaTable(DvoGammaTable *table, int displayIndex)
{
    if (!table)
        return kVnxErrParam;
    GammaTable values;
    const int result = readTable(displayIndex, values);
    // On a failed read the object keeps its earlier display and values.
    if (result == kVnxNoErr) {
        table->displayIndex = displayIndex;
        table->values = values;
    }
    return result;
}

int DvoGetGammaCount(const DvoGammaTable *table)
{
    // Values hold three channels, so 768 entries give 256; a table not yet filled gives 0.
    return table ? table->values.size() / 3 : 0;
}

int DvoGetLuts(const DvoGammaTable *table, unsigned short *buffer)
{
    if (!table || !buffer || table->values.isEmpty())
        return kVnxErrParam;
    std::copy(table->values.cbegin(), table->values.cend(), buffer);
    return kVnxNoErr;
}

void DvoDisposeGammaTable(DvoGammaTable *table)
{
    delete table;
}
