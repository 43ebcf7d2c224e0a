/*
 * Keeps a static map for this module and a static pointer to whichever map is in use, which link
 * can swap for another module's.
 */
#include "CrossLibraryLinker.h"

CrossLibraryLinker::LinkTable CrossLibraryLinker::mCrossLibraryLinkTable;
CrossLibraryLinker::LinkTable *CrossLibraryLinker::mCrossLibraryLinks
    = &CrossLibraryLinker::mCrossLibraryLinkTable;

CrossLibraryLinker::CrossLibraryLinker()
{
    initialize();
}

// Copying re-points to this module's own table too, undoing any link.
CrossLibraryLinker::CrossLibraryLinker(const CrossLibraryLinker &)
{
    initialize();
}

void *CrossLibraryLinker::get(const std::string &name, void *pointer)
{
    // operator[] inserts a null entry for a new name, so the first pointer given is kept.
    AutoNullPtr &entry = (*mCrossLibraryLinks)[name];
    if (!entry.pointer)
        entry.pointer = pointer;
    return entry.pointer;
}

void CrossLibraryLinker::initialize()
{
    mCrossLibraryLinks = &mCrossLibraryLinkTable;
}

void CrossLibraryLinker::link(LinkTable *table)
{
    // A null table is ignored.
    if (table)
        mCrossLibraryLinks = table;
}

CrossLibraryLinker::LinkTable *CrossLibraryLinker::getLinkInfo()
{
    return mCrossLibraryLinks;
}
