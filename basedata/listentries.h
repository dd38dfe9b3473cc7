#pragma once

#include <QList>
#include <QString>
#include <optional>

#include "basedata/basedatatypes.h"
#include "basedata/groupsandcodes.h"

namespace kv::basedata {

// The list classes (fItemType "1") and their entries in tblSubType, and the class definitions.
class ListEntries : public GroupsAndCodes {
public:
    using GroupsAndCodes::GroupsAndCodes;

    QList<Record> listEntries(int classId);
    int addListEntry(int classId, const QString& number, const QString& name);
    void changeListEntry(int entryId, const QString& number, const QString& name);
    void removeListEntry(int entryId);
    std::optional<Record> listEntry(int entryId);

    // Class definitions.
    int addListClass(const QString& name);
    void renameClass(int classId, const QString& name);
    void removeListClass(int classId);
};

}  // namespace kv::basedata
