-- Purchase order (kind 11): window layout, result list and query fields.
-- The view vPurOrder and its column descriptions are generated from these rows by the program, as the
-- layout designer's save generates them.
-- The tax rate column is a percent column: shown as 17, stored as 0.17.

INSERT INTO tblBillInfo (fTypeId, fIndex, FCaption, fFieldName, FCanNull, FFieldType, fItemClassId, fLeft, fTop, fWidth, fTabIndex, fSystemType, fIsInsert, fIsVisible) VALUES
    (11, 1, '供应商：', 'fsupplyid', 0, 1, 2, 240, 120, 3600, 0, 1, 1, 1),
    (11, 2, '业务员：', 'fempid', 1, 1, 9, 5100, 120, 3600, 1, 1, 1, 1);

-- Roles: 1 item, 2 name, 3 model, 4 unit, 5 boxes, 6 price, 7 price with tax, 8 tax rate, 9 amount,
-- 10 amount with tax, 12 batch, 13 square metres, 16 pieces, 17 loose pieces, 30 quantity,
-- 31 received quantity, 32 received pieces. fIsRed columns are stored negated on red bills.
INSERT INTO tblBillInfoEntry (fTypeId, fCol, FCaption, FFieldName, fType, fNumberDec, fIsMultiRows, FFormula, fIsSum, fIsRed, FFieldType, fColId, fCanNull, fIsLock, fWidth, fSystemType, fSystemTypeId, fIsInsert, fIsVisible) VALUES
    (11, 1, '物料代码', 'fitemid', 3, 0, 0, '', 0, 0, 1, 3, 0, 0, 12, 1, 1, 1, 1),
    (11, 2, '物料名称', 'fitemidName', 3, 0, 0, '', 0, 0, 0, 0, 1, 1, 18, 1, 2, 0, 1),
    (11, 3, '规格型号', 'fModel', 3, 0, 0, '', 0, 0, 0, 0, 1, 1, 12, 1, 3, 0, 1),
    (11, 4, '单位', 'fUnit', 3, 0, 0, '', 0, 0, 0, 0, 1, 1, 6, 1, 4, 0, 1),
    (11, 5, '批次号', 'fbatchno', 3, 0, 0, '', 0, 0, 0, 0, 1, 0, 10, 1, 12, 1, 1),
    (11, 6, '箱数', 'fqty', 2, 2, 0, '', 1, 1, 0, 0, 1, 0, 8, 1, 5, 1, 1),
    (11, 7, '散片', 'fLooseZS', 2, 0, 0, '', 0, 0, 0, 0, 1, 0, 6, 1, 17, 0, 1),
    (11, 8, '片数', 'fzs', 2, 0, 0, '', 1, 1, 0, 0, 1, 1, 8, 1, 16, 1, 1),
    (11, 9, '平方米', 'fweight', 2, 4, 0, '', 1, 1, 0, 0, 1, 1, 10, 1, 13, 1, 1),
    (11, 10, '数量', 'fqty2', 2, 2, 0, '', 1, 1, 0, 0, 1, 0, 8, 1, 30, 1, 1),
    (11, 11, '单价', 'fprice', 2, 4, 0, '', 0, 0, 0, 0, 1, 0, 10, 1, 6, 1, 1),
    (11, 12, '税率', 'fTaxRate', 7, 0, 0, '', 0, 0, 0, 0, 1, 0, 6, 1, 8, 1, 1),
    (11, 13, '含税单价', 'fTaxPrice', 2, 4, 0, '', 0, 0, 0, 0, 1, 0, 10, 1, 7, 1, 1),
    (11, 14, '金额', 'famount', 2, 2, 0, '', 1, 1, 0, 0, 1, 0, 12, 1, 9, 1, 1),
    (11, 15, '价税合计', 'famountTax', 2, 2, 0, '', 1, 1, 0, 0, 1, 0, 12, 1, 10, 1, 1),
    (11, 16, '已入库数量', 'fInQty', 2, 2, 0, '', 1, 0, 0, 0, 1, 1, 10, 1, 31, 0, 1),
    (11, 17, '已入库片数', 'fInZS', 2, 0, 0, '', 1, 0, 0, 0, 1, 1, 10, 1, 32, 0, 1),
    (11, 18, '备注', 'fmemory', 3, 0, 0, '', 0, 0, 0, 0, 1, 0, 20, 0, 0, 1, 1),
    (11, 19, '色别', 'fsb', 3, 0, 0, '', 0, 0, 1, 11, 1, 0, 8, 1, 0, 1, 1);

INSERT INTO tblFindInfo (fTypeId, fView, fBillName) VALUES (11, 'vPurOrder', '采购订单');

-- Result list: the bill-level (merged) columns first.
INSERT INTO tblFindInfoEntry (ftypeid, fEntryid, fFieldName, fTitleName, fAlign, fDataFormat, fIsShow, fIsSum, fIsMerge, fIsDefault, fWidth) VALUES
    (11, 1, 'fbillno', '单据编号', '1', '', 1, 0, 1, 1, 0),
    (11, 2, 'fdate', '日期', '1', '', 1, 0, 1, 1, 0),
    (11, 3, 'fsupplyidName', '供应商', '1', '', 1, 0, 1, 1, 0),
    (11, 4, 'fStatusname', '状态', '4', '', 1, 0, 1, 1, 0),
    (11, 5, 'fcancellationName', '作废情况', '4', '', 1, 0, 1, 1, 0),
    (11, 6, 'frobname', '红蓝字', '4', '', 1, 0, 1, 1, 0),
    (11, 7, 'fOperatorName', '制单人', '1', '', 1, 0, 1, 1, 0),
    (11, 8, 'fcheckerName', '审核人', '1', '', 1, 0, 1, 1, 0),
    (11, 9, 'fitemidNumber', '物料代码', '1', '', 1, 0, 0, 1, 0),
    (11, 10, 'fitemidName', '物料名称', '1', '', 1, 0, 0, 1, 0),
    (11, 11, 'fModel', '规格型号', '1', '', 1, 0, 0, 1, 0),
    (11, 12, 'fUnit', '单位', '1', '', 1, 0, 0, 1, 0),
    (11, 13, 'fqty', '箱数', '7', '', 1, 1, 0, 1, 0),
    (11, 14, 'fzs', '片数', '7', '', 1, 1, 0, 1, 0),
    (11, 15, 'fweight', '平方米', '7', '', 1, 1, 0, 1, 0),
    (11, 16, 'fqty2', '数量', '7', '', 1, 1, 0, 1, 0),
    (11, 17, 'fprice', '单价', '7', '', 1, 0, 0, 1, 0),
    (11, 18, 'fTaxPrice', '含税单价', '7', '', 1, 0, 0, 1, 0),
    (11, 19, 'famount', '金额', '7', '', 1, 1, 0, 1, 0),
    (11, 20, 'famountTax', '价税合计', '7', '', 1, 1, 0, 1, 0),
    (11, 21, 'fInQty', '已入库数量', '7', '', 1, 1, 0, 1, 0),
    (11, 22, 'fInZS', '已入库片数', '7', '', 1, 1, 0, 1, 0),
    (11, 23, 'fmemory', '备注', '1', '', 1, 0, 0, 1, 0);

INSERT INTO tblFindInfoEntry2 (fTypeId, fEntryId, fFieldName, fTitleName, fNumType, fItemClassId, fNumberName, fIsDefault) VALUES
    (11, 1, 'fbillno', '单据编号', 2, 0, 0, 1),
    (11, 2, 'fdate', '单据日期', 3, 0, 0, 1),
    (11, 3, 'fsupplyidName', '供应商', 2, 2, 1, 1),
    (11, 4, 'fitemidNumber', '物料代码', 2, 3, 0, 1),
    (11, 5, 'fitemidName', '物料名称', 2, 3, 1, 1),
    (11, 6, 'fModel', '规格型号', 2, 0, 0, 1),
    (11, 7, 'fqty2', '数量', 1, 0, 0, 1),
    (11, 8, 'famount', '金额', 1, 0, 0, 1),
    (11, 9, 'fOperatorName', '制单人', 2, 0, 0, 1),
    (11, 10, 'fcheckerName', '审核人', 2, 0, 0, 1);
