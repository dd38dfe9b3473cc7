#pragma once

#include <QList>
#include <QString>
#include <optional>

#include "common/database.h"

namespace bills {

// Converters of typed text: an empty (trimmed) text is 0 / ""; a text that is no number gives
// nothing, so the caller can refuse it.
std::optional<int> changeToNumber(const QString& text);  // rounded to the nearest, halves to even
std::optional<double> changeToFloat(const QString& text);
QString changeToString(const QString& text);

// Saved grid column widths (t_QT_tableinfo), shared by every user.
class ColumnWidthStore {
public:
    explicit ColumnWidthStore(kv::Database& db) : db_(db) {}
    // The widths stored under `key` and `type`, by column index; empty when none.
    QList<std::optional<int>> widths(const QString& key, int type = 0);
    // Replaces the widths of `key` and `type` in one transaction.
    void store(const QString& key, const QList<int>& widths, int type = 0);
    // The restore command: stored widths when there are any (true); otherwise `current` becomes
    // the stored preset (false).
    bool restoreOrRecord(const QString& key, const QList<int>& current, QList<std::optional<int>>* applied);

private:
    kv::Database& db_;
};

}  // namespace bills
