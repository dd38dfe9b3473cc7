#pragma once

#include <QList>
#include <QString>

#include "common/database.h"

namespace vusk {

// Whose grants a rights window edits.
enum class GrantSubject { User, Group };

struct RightsGroup {
    int id = 0;
    QString number;
    QString name;
    QString label() const { return u'(' + number + u')' + name; }
};

struct RightRow {
    int id = 0;  // fitemid
    QString number;
    QString name;
    bool granted = false;
    QString label() const { return u'(' + number + u')' + name; }
};

// The rights tree and the grants of one user or group.
class RightsStore {
public:
    RightsStore(kv::Database& db, GrantSubject subject) : db_(db), subject_(subject) {}

    QList<RightsGroup> groups();
    // The rights of one group (all rights when `groupId` is 0) with the subject's grants.
    QList<RightRow> rights(int groupId, int subjectId);
    // Replaces the subject's grants of the rights listed in `shown` by the granted ones, in one
    // transaction. False (nothing written) when `shown` is empty.
    bool save(int subjectId, const QList<RightRow>& shown);

private:
    QString table() const;
    kv::Database& db_;
    GrantSubject subject_;
};

}  // namespace vusk
