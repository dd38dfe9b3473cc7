/*
 * Supplies the texts shown for database failures and decides whether a figure fits what an engine
 * stores. The limit depends on the engine, so fitsStored and storedOverflowText must be asked with
 * the same one for the refusal to name the right limit.
 */
#include "common/dberror.h"

namespace kv {

QString busyText() { return QStringLiteral("其他用户正在修改相同的数据,操作没有完成,请稍后再试!"); }

QString diskFullText() { return QStringLiteral("磁盘空间不足,操作没有完成,请清理磁盘空间后再试!"); }

QString textTooLongText() { return QStringLiteral("输入的文字超过了允许的长度,操作没有完成!"); }

QString patternTooLongText() { return QStringLiteral("查询条件中的文字太长,无法查询,请缩短后再试!"); }

QString valueTooBigText() { return QStringLiteral("数据超过了数据库允许的大小,操作没有完成!"); }

QString serverOutOfMemoryText() {
    return QStringLiteral("数据库服务器内存不足,操作没有完成!请缩小查询范围后再试。");
}

QString connectionLostText() { return QStringLiteral("数据库连接已断开,操作没有完成,请重新操作!"); }

QString outcomeUnknownText() {
    return QStringLiteral("数据库连接已断开,无法确认操作是否已经完成,请先查看数据,再决定是否重新操作!");
}

// Overflow is tested first: it orders below every number and abs() leaves it as it is, so the
// comparison alone would let it through.
bool fitsEmbedded(Decimal d) { return !d.isOverflow() && d.abs() <= Decimal::fromUnits(kEmbeddedMaxUnits); }

QString embeddedOverflowText() { return QStringLiteral("数值超出允许的范围(整数部分最多9位)!"); }

bool fitsStored(Engine engine, Decimal d) {
    return engine == Engine::SQLite ? fitsEmbedded(d) : !d.isOverflow();
}

QString storedOverflowText(Engine engine) {
    return engine == Engine::SQLite ? embeddedOverflowText() : Decimal::overflowText();
}

}  // namespace kv
