-- Payment (kind 14) and money receipt (kind 15): header fields, result list and query fields. The
-- views vMoneyOut and vMoneyIn and their column descriptions are generated from these rows by the
-- program, as the layout designer's save generates them. The partner field may not stay empty: its
-- balance is what the bill moves.

INSERT INTO tblBillInfo (fTypeId, fIndex, FCaption, fFieldName, FCanNull, FFieldType, fItemClassId, fLeft, fTop, fWidth, fTabIndex, fSystemType, fIsInsert, fIsVisible) VALUES
    (14, 1, '供应商：', 'fsupplyid', 0, 1, 2, 240, 120, 3600, 0, 1, 1, 1),
    (15, 1, '客户：', 'fcustomerid', 0, 1, 1, 240, 120, 3600, 0, 1, 1, 1);

INSERT INTO tblFindInfo (fTypeId, fView, fBillName) VALUES
    (14, 'vMoneyOut', '付款单'),
    (15, 'vMoneyIn', '收款单');

-- Result list: one row per bill.
INSERT INTO tblFindInfoEntry (ftypeid, fEntryid, fFieldName, fTitleName, fAlign, fDataFormat, fIsShow, fIsSum, fIsMerge, fIsDefault, fWidth) VALUES
    (14, 1, 'fbillno', '单据编号', '1', '', 1, 0, 0, 1, 0),
    (14, 2, 'fdate', '付款日期', '1', '', 1, 0, 0, 1, 0),
    (14, 3, 'fsupplyidName', '供应商', '1', '', 1, 0, 0, 1, 0),
    (14, 4, 'fAmount', '金额', '7', '#,##0.00', 1, 1, 0, 1, 0),
    (14, 5, 'fStatusname', '状态', '4', '', 1, 0, 0, 1, 0),
    (14, 6, 'fcancellationName', '作废情况', '4', '', 1, 0, 0, 1, 0),
    (14, 7, 'frobname', '红蓝字', '4', '', 1, 0, 0, 1, 0),
    (14, 8, 'fMemory', '备注', '1', '', 1, 0, 0, 1, 0),
    (14, 9, 'fOperatorName', '制单人', '1', '', 1, 0, 0, 1, 0),
    (14, 10, 'fcheckerName', '审核人', '1', '', 1, 0, 0, 1, 0),
    (15, 1, 'fbillno', '单据编号', '1', '', 1, 0, 0, 1, 0),
    (15, 2, 'fdate', '收款日期', '1', '', 1, 0, 0, 1, 0),
    (15, 3, 'fcustomeridName', '客户', '1', '', 1, 0, 0, 1, 0),
    (15, 4, 'fAmount', '金额', '7', '#,##0.00', 1, 1, 0, 1, 0),
    (15, 5, 'fcddate', '承兑日期', '1', '', 1, 0, 0, 1, 0),
    (15, 6, 'fStatusname', '状态', '4', '', 1, 0, 0, 1, 0),
    (15, 7, 'fcancellationName', '作废情况', '4', '', 1, 0, 0, 1, 0),
    (15, 8, 'frobname', '红蓝字', '4', '', 1, 0, 0, 1, 0),
    (15, 9, 'fMemory', '备注', '1', '', 1, 0, 0, 1, 0),
    (15, 10, 'fOperatorName', '制单人', '1', '', 1, 0, 0, 1, 0),
    (15, 11, 'fcheckerName', '审核人', '1', '', 1, 0, 0, 1, 0);

INSERT INTO tblFindInfoEntry2 (fTypeId, fEntryId, fFieldName, fTitleName, fNumType, fItemClassId, fNumberName, fIsDefault) VALUES
    (14, 1, 'fbillno', '单据编号', 2, 0, 0, 1),
    (14, 2, 'fdate', '付款日期', 3, 0, 0, 1),
    (14, 3, 'fsupplyidNumber', '供应商代码', 2, 2, 0, 1),
    (14, 4, 'fsupplyidName', '供应商', 2, 2, 1, 1),
    (14, 5, 'fAmount', '金额', 1, 0, 0, 1),
    (14, 6, 'fMemory', '备注', 2, 0, 0, 1),
    (14, 7, 'fOperatorName', '制单人', 2, 0, 0, 1),
    (14, 8, 'fcheckerName', '审核人', 2, 0, 0, 1),
    (15, 1, 'fbillno', '单据编号', 2, 0, 0, 1),
    (15, 2, 'fdate', '收款日期', 3, 0, 0, 1),
    (15, 3, 'fcustomeridNumber', '客户代码', 2, 1, 0, 1),
    (15, 4, 'fcustomeridName', '客户', 2, 1, 1, 1),
    (15, 5, 'fAmount', '金额', 1, 0, 0, 1),
    (15, 6, 'fcddate', '承兑日期', 3, 0, 0, 1),
    (15, 7, 'fMemory', '备注', 2, 0, 0, 1),
    (15, 8, 'fOperatorName', '制单人', 2, 0, 0, 1),
    (15, 9, 'fcheckerName', '审核人', 2, 0, 0, 1);
