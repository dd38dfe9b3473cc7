#pragma once

// What the report benchmark's steps share: multi-row inserts of generated rows, and a step timed
// beside its hand-written SQL, with the figures of both.
#include <QElapsedTimer>
#include <QStringList>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include "database.h"

namespace benchsupport {

inline constexpr int kRowsPerInsert = 50;

inline double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// `values` as rows of `width` values, kRowsPerInsert rows a statement.
inline void insertRows(kv::Database& db, const QString& head, const QString& marks, int width,
                       const std::vector<kv::Value>& values) {
    const size_t perRow = size_t(width);
    for (size_t at = 0; at < values.size(); at += perRow * kRowsPerInsert) {
        const size_t rows = std::min<size_t>(kRowsPerInsert, (values.size() - at) / perRow);
        QStringList all;
        for (size_t r = 0; r < rows; ++r) all << marks;
        kv::Params p(values.begin() + qsizetype(at), values.begin() + qsizetype(at + rows * perRow));
        db.exec(head + all.join(u','), p);
    }
}

struct Step {
    QString name;
    std::vector<double> service, hand;
    QString serviceFigures, handFigures;
    bool agree() const { return serviceFigures == handFigures && !handFigures.isEmpty(); }
};

inline double timed(const std::function<void()>& f) {
    QElapsedTimer t;
    t.start();
    f();
    return double(t.nsecsElapsed()) / 1e6;
}

// The two ways run interleaved, so that a drift of the machine hits both alike.
inline Step measure(const QString& name, int runs, const std::function<QString()>& service,
                    const std::function<QString()>& hand) {
    Step s;
    s.name = name;
    for (int i = 0; i < runs; ++i) {
        s.service.push_back(timed([&] { s.serviceFigures = service(); }));
        s.hand.push_back(timed([&] { s.handFigures = hand(); }));
    }
    return s;
}

inline void print(const Step& s) {
    const double sm = median(s.service), hm = median(s.hand);
    std::printf("  %-26s %9.1f %9.1f %9.1f %9.1f %6.2f  %s\n", qPrintable(s.name),
                *std::min_element(s.service.begin(), s.service.end()), sm,
                *std::min_element(s.hand.begin(), s.hand.end()), hm, sm / hm, s.agree() ? "yes" : "NO");
    if (!s.agree())
        std::printf("    service %s\n    hand    %s\n", qPrintable(s.serviceFigures),
                    qPrintable(s.handFigures));
}

}  // namespace benchsupport
