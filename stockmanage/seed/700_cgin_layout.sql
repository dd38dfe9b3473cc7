-- Purchase receipt (kind 2): window layout, result list and query fields.
-- The view vCGIn and its column descriptions are generated from these rows by the program, as the
-- layout designer's save generates them.
-- Header positions are in twips; the warehouse is header field 2, as the line look-ups expect.

INSERT INTO tblBillInfo (fTypeId, fIndex, FCaption, fFieldName, FCanNull, FFieldType, fItemClassId, fLeft, fTop, fWidth, fTabIndex, fSystemType, fIsInsert, fIsVisible) VALUES
    (2, 1, '供应商：', 'fsupplyid', 0, 1, 2, 240, 120, 3600, 0, 1, 1, 1),
    (2, 2, '收货仓库：', 'fstockid1', 0, 1, 4, 5100, 120, 3600, 1, 1, 1, 1);

-- Roles: 1 item, 2 name, 3 model, 4 unit, 5 boxes, 6 price, 9 amount, 12 batch, 13 square metres,
-- 16 pieces, 17 loose pieces, 30 quantity, 36 source order. fIsRed columns are stored negated on red bills.
INSERT INTO tblBillInfoEntry (fTypeId, fCol, FCaption, FFieldName, fType, fNumberDec, fIsMultiRows, FFormula, fIsSum, fIsRed, FFieldType, fColId, fCanNull, fIsLock, fWidth, fSystemType, fSystemTypeId, fIsInsert, fIsVisible) VALUES
    (2, 1, '物料代码', 'fitemid', 3, 0, 0, '', 0, 0, 1, 3, 0, 0, 12, 1, 1, 1, 1),
    (2, 2, '物料名称', 'fitemidName', 3, 0, 0, '', 0, 0, 0, 0, 1, 1, 18, 1, 2, 0, 1),
    (2, 3, '规格型号', 'fModel', 3, 0, 0, '', 0, 0, 0, 0, 1, 1, 12, 1, 3, 0, 1),
    (2, 4, '单位', 'fUnit', 3, 0, 0, '', 0, 0, 0, 0, 1, 1, 6, 1, 4, 0, 1),
    (2, 5, '库位', 'fstockplaceid', 3, 0, 0, '', 0, 0, 1, 10, 1, 0, 8, 1, 0, 1, 1),
    (2, 6, '批次号', 'fbatchno', 3, 0, 0, '', 0, 0, 0, 0, 1, 0, 10, 1, 12, 1, 1),
    (2, 7, '箱数', 'fqty', 2, 2, 0, '', 1, 1, 0, 0, 1, 0, 8, 1, 5, 1, 1),
    (2, 8, '散片', 'fLooseZS', 2, 0, 0, '', 0, 0, 0, 0, 1, 0, 6, 1, 17, 0, 1),
    (2, 9, '片数', 'fzs', 2, 0, 0, '', 1, 1, 0, 0, 1, 1, 8, 1, 16, 1, 1),
    (2, 10, '平方米', 'fweight', 2, 4, 0, '', 1, 1, 0, 0, 1, 1, 10, 1, 13, 1, 1),
    (2, 11, '数量', 'fqty2', 2, 2, 0, '', 1, 1, 0, 0, 1, 0, 8, 1, 30, 1, 1),
    (2, 12, '单价', 'fprice', 2, 4, 0, '', 0, 0, 0, 0, 1, 0, 10, 1, 6, 1, 1),
    (2, 13, '金额', 'famount', 2, 2, 0, '', 1, 1, 0, 0, 1, 0, 12, 1, 9, 1, 1),
    (2, 14, '采购订单号', 'fAInterIdBillNo', 3, 0, 0, '', 0, 0, 0, 0, 1, 1, 14, 1, 36, 0, 1),
    (2, 15, '备注', 'fmemory', 3, 0, 0, '', 0, 0, 0, 0, 1, 0, 20, 0, 0, 1, 1),
    (2, 16, '色别', 'fsb', 3, 0, 0, '', 0, 0, 1, 11, 1, 0, 8, 1, 0, 1, 1);

INSERT INTO tblFindInfo (fTypeId, fView, fBillName) VALUES (2, 'vCGIn', '采购入库单');

-- Result list: the bill-level (merged) columns first.
INSERT INTO tblFindInfoEntry (ftypeid, fEntryid, fFieldName, fTitleName, fAlign, fDataFormat, fIsShow, fIsSum, fIsMerge, fIsDefault, fWidth) VALUES
    (2, 1, 'fbillno', '单据编号', '1', '', 1, 0, 1, 1, 0),
    (2, 2, 'fdate', '日期', '1', '', 1, 0, 1, 1, 0),
    (2, 3, 'fsupplyidName', '供应商', '1', '', 1, 0, 1, 1, 0),
    (2, 4, 'fstockid1Name', '收货仓库', '1', '', 1, 0, 1, 1, 0),
    (2, 5, 'fStatusname', '状态', '4', '', 1, 0, 1, 1, 0),
    (2, 6, 'fcancellationName', '作废情况', '4', '', 1, 0, 1, 1, 0),
    (2, 7, 'frobname', '红蓝字', '4', '', 1, 0, 1, 1, 0),
    (2, 8, 'fOperatorName', '制单人', '1', '', 1, 0, 1, 1, 0),
    (2, 9, 'fcheckerName', '审核人', '1', '', 1, 0, 1, 1, 0),
    (2, 10, 'fitemidNumber', '物料代码', '1', '', 1, 0, 0, 1, 0),
    (2, 11, 'fitemidName', '物料名称', '1', '', 1, 0, 0, 1, 0),
    (2, 12, 'fModel', '规格型号', '1', '', 1, 0, 0, 1, 0),
    (2, 13, 'fUnit', '单位', '1', '', 1, 0, 0, 1, 0),
    (2, 14, 'fbatchno', '批次号', '1', '', 1, 0, 0, 1, 0),
    (2, 15, 'fqty', '箱数', '7', '', 1, 1, 0, 1, 0),
    (2, 16, 'fzs', '片数', '7', '', 1, 1, 0, 1, 0),
    (2, 17, 'fweight', '平方米', '7', '', 1, 1, 0, 1, 0),
    (2, 18, 'fqty2', '数量', '7', '', 1, 1, 0, 1, 0),
    (2, 19, 'fprice', '单价', '7', '', 1, 0, 0, 1, 0),
    (2, 20, 'famount', '金额', '7', '', 1, 1, 0, 1, 0),
    (2, 21, 'fAInterIdBillNo', '采购订单号', '1', '', 1, 0, 0, 1, 0),
    (2, 22, 'fmemory', '备注', '1', '', 1, 0, 0, 1, 0);

INSERT INTO tblFindInfoEntry2 (fTypeId, fEntryId, fFieldName, fTitleName, fNumType, fItemClassId, fNumberName, fIsDefault) VALUES
    (2, 1, 'fbillno', '单据编号', 2, 0, 0, 1),
    (2, 2, 'fdate', '单据日期', 3, 0, 0, 1),
    (2, 3, 'fsupplyidName', '供应商', 2, 2, 1, 1),
    (2, 4, 'fstockid1Name', '收货仓库', 2, 4, 1, 1),
    (2, 5, 'fitemidNumber', '物料代码', 2, 3, 0, 1),
    (2, 6, 'fitemidName', '物料名称', 2, 3, 1, 1),
    (2, 7, 'fModel', '规格型号', 2, 0, 0, 1),
    (2, 8, 'fbatchno', '批次号', 2, 0, 0, 1),
    (2, 9, 'fqty2', '数量', 1, 0, 0, 1),
    (2, 10, 'famount', '金额', 1, 0, 0, 1),
    (2, 11, 'fAInterIdBillNo', '采购订单号', 2, 0, 0, 1),
    (2, 12, 'fOperatorName', '制单人', 2, 0, 0, 1),
    (2, 13, 'fcheckerName', '审核人', 2, 0, 0, 1);
