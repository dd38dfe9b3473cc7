#pragma once

#include <gtest/gtest.h>
#include <zip.h>

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QPair>
#include <QString>

namespace sheettest {

// A package written part by part, for readers' cases no spreadsheet program writes on request.
inline void writeZip(const QString& path, const QList<QPair<const char*, QByteArray>>& parts) {
    zipFile z = zipOpen64(QFile::encodeName(path).constData(), 0);
    ASSERT_NE(z, nullptr);
    for (const auto& [name, data] : parts) {
        ASSERT_EQ(zipOpenNewFileInZip64(z, name, nullptr, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                        Z_DEFAULT_COMPRESSION, 0),
                  ZIP_OK);
        ASSERT_EQ(zipWriteInFileInZip(z, data.constData(), unsigned(data.size())), ZIP_OK);
        ASSERT_EQ(zipCloseFileInZip(z), ZIP_OK);
    }
    ASSERT_EQ(zipClose(z, nullptr), ZIP_OK);
}

}  // namespace sheettest
