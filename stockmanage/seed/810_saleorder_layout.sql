-- Sales order (kind 12): window layout, result list and query fields.
-- The view vSaleOrder and its column descriptions are created from these rows by the program (the routine
-- the layout designer uses).
-- The tax rate column is a percent column: shown as 17, stored as 0.17. The notified and issued
-- quantities are kept on the lines by delivery notices and sales issues; the window only shows them.

INSERT INTO tblBillInfo (fTypeId, fIndex, FCaption, fFieldName, FCanNull, FFieldType, fItemClassId, fLeft, fTop, fWidth, fTabIndex, fSystemType, fIsInsert, fIsVisible) VALUES
    (12, 1, '客户：', 'fcustomerid', 0, 1, 1, 240, 120, 3600, 0, 1, 1, 1);

-- Roles: 1 item, 2 name, 3 model, 4 unit, 5 boxes, 6 price, 7 price with tax, 8 tax rate, 9 amount,
-- 10 amount with tax, 12 batch, 13 square metres, 14 tax, 16 pieces, 17 loose pieces, 30 quantity,
-- 37 notified quantity, 38 issued quantity. fIsRed columns are stored negated on red bills.
INSERT INTO tblBillInfoEntry (fTypeId, fCol, FCaption, FFieldName, fType, fNumberDec, fIsMultiRows, FFormula, fIsSum, fIsRed, FFieldType, fColId, fCanNull, fIsLock, fWidth, fSystemType, fSystemTypeId, fIsInsert, fIsVisible) VALUES
    (12, 1, '物料代码', 'fitemid', 3, 0, 0, '', 0, 0, 1, 3, 0, 0, 12, 1, 1, 1, 1),
    (12, 2, '物料名称', 'fitemidName', 3, 0, 0, '', 0, 0, 0, 0, 1, 1, 18, 1, 2, 0, 1),
    (12, 3, '规格型号', 'fModel', 3, 0, 0, '', 0, 0, 0, 0, 1, 1, 12, 1, 3, 0, 1),
    (12, 4, '单位', 'fUnit', 3, 0, 0, '', 0, 0, 0, 0, 1, 1, 6, 1, 4, 0, 1),
    (12, 5, '批次号', 'fbatchno', 3, 0, 0, '', 0, 0, 0, 0, 1, 0, 10, 1, 12, 1, 1),
    (12, 6, '箱数', 'fqty', 2, 2, 0, '', 1, 1, 0, 0, 1, 0, 8, 1, 5, 1, 1),
    (12, 7, '散片', 'fLooseZS', 2, 0, 0, '', 0, 0, 0, 0, 1, 0, 6, 1, 17, 0, 1),
    (12, 8, '片数', 'fzs', 2, 0, 0, '', 1, 1, 0, 0, 1, 1, 8, 1, 16, 1, 1),
    (12, 9, '平方米', 'fweight', 2, 4, 0, '', 1, 1, 0, 0, 1, 1, 10, 1, 13, 1, 1),
    (12, 10, '数量', 'fqty2', 2, 2, 0, '', 1, 1, 0, 0, 1, 0, 8, 1, 30, 1, 1),
    (12, 11, '单价', 'fprice', 2, 4, 0, '', 0, 0, 0, 0, 1, 0, 10, 1, 6, 1, 1),
    (12, 12, '税率', 'fTaxRate', 7, 0, 0, '', 0, 0, 0, 0, 1, 0, 6, 1, 8, 1, 1),
    (12, 13, '含税单价', 'fTaxPrice', 2, 4, 0, '', 0, 0, 0, 0, 1, 0, 10, 1, 7, 1, 1),
    (12, 14, '金额', 'famount', 2, 2, 0, '', 1, 1, 0, 0, 1, 0, 12, 1, 9, 1, 1),
    (12, 15, '价税合计', 'famountTax', 2, 2, 0, '', 1, 1, 0, 0, 1, 0, 12, 1, 10, 1, 1),
    (12, 16, '税额', 'fTax', 2, 2, 0, '', 1, 1, 0, 0, 1, 1, 10, 1, 14, 1, 1),
    (12, 17, '已通知数量', 'fNoticeQty', 2, 2, 0, '', 1, 0, 0, 0, 1, 1, 10, 1, 37, 0, 1),
    (12, 18, '已出库数量', 'fOutQty', 2, 2, 0, '', 1, 0, 0, 0, 1, 1, 10, 1, 38, 0, 1),
    (12, 19, '备注', 'fmemory', 3, 0, 0, '', 0, 0, 0, 0, 1, 0, 20, 0, 0, 1, 1),
    (12, 20, '色别', 'fsb', 3, 0, 0, '', 0, 0, 1, 11, 1, 0, 8, 1, 0, 1, 1),
    (12, 21, '交货日期', 'fdate1', 6, 0, 0, '', 0, 0, 0, 0, 1, 0, 10, 0, 0, 1, 1);

INSERT INTO tblFindInfo (fTypeId, fView, fBillName) VALUES (12, 'vSaleOrder', '销售订单');

-- Result list: the bill-level (merged) columns first.
INSERT INTO tblFindInfoEntry (ftypeid, fEntryid, fFieldName, fTitleName, fAlign, fDataFormat, fIsShow, fIsSum, fIsMerge, fIsDefault, fWidth) VALUES
    (12, 1, 'fbillno', '单据编号', '1', '', 1, 0, 1, 1, 0),
    (12, 2, 'fdate', '日期', '1', '', 1, 0, 1, 1, 0),
    (12, 3, 'fcustomeridName', '客户', '1', '', 1, 0, 1, 1, 0),
    (12, 4, 'fStatusname', '状态', '4', '', 1, 0, 1, 1, 0),
    (12, 5, 'fcancellationName', '作废情况', '4', '', 1, 0, 1, 1, 0),
    (12, 6, 'frobname', '红蓝字', '4', '', 1, 0, 1, 1, 0),
    (12, 7, 'fOperatorName', '制单人', '1', '', 1, 0, 1, 1, 0),
    (12, 8, 'fcheckerName', '审核人', '1', '', 1, 0, 1, 1, 0),
    (12, 9, 'fitemidNumber', '物料代码', '1', '', 1, 0, 0, 1, 0),
    (12, 10, 'fitemidName', '物料名称', '1', '', 1, 0, 0, 1, 0),
    (12, 11, 'fModel', '规格型号', '1', '', 1, 0, 0, 1, 0),
    (12, 12, 'fUnit', '单位', '1', '', 1, 0, 0, 1, 0),
    (12, 13, 'fbatchno', '批次号', '1', '', 1, 0, 0, 1, 0),
    (12, 14, 'fqty', '箱数', '7', '', 1, 1, 0, 1, 0),
    (12, 15, 'fzs', '片数', '7', '', 1, 1, 0, 1, 0),
    (12, 16, 'fweight', '平方米', '7', '', 1, 1, 0, 1, 0),
    (12, 17, 'fqty2', '数量', '7', '', 1, 1, 0, 1, 0),
    (12, 18, 'fprice', '单价', '7', '', 1, 0, 0, 1, 0),
    (12, 19, 'fTaxPrice', '含税单价', '7', '', 1, 0, 0, 1, 0),
    (12, 20, 'famount', '金额', '7', '', 1, 1, 0, 1, 0),
    (12, 21, 'famountTax', '价税合计', '7', '', 1, 1, 0, 1, 0),
    (12, 22, 'fTax', '税额', '7', '', 1, 1, 0, 1, 0),
    (12, 23, 'fALlQty', '订货数', '7', '', 1, 1, 0, 1, 0),
    (12, 24, 'fNoticeQty', '已通知数量', '7', '', 1, 1, 0, 1, 0),
    (12, 25, 'fOutQty', '已出库数量', '7', '', 1, 1, 0, 1, 0),
    (12, 26, 'fmemory', '备注', '1', '', 1, 0, 0, 1, 0);

INSERT INTO tblFindInfoEntry2 (fTypeId, fEntryId, fFieldName, fTitleName, fNumType, fItemClassId, fNumberName, fIsDefault) VALUES
    (12, 1, 'fbillno', '单据编号', 2, 0, 0, 1),
    (12, 2, 'fdate', '单据日期', 3, 0, 0, 1),
    (12, 3, 'fcustomeridName', '客户', 2, 1, 1, 1),
    (12, 4, 'fitemidNumber', '物料代码', 2, 3, 0, 1),
    (12, 5, 'fitemidName', '物料名称', 2, 3, 1, 1),
    (12, 6, 'fModel', '规格型号', 2, 0, 0, 1),
    (12, 7, 'fbatchno', '批次号', 2, 0, 0, 1),
    (12, 8, 'fqty2', '数量', 1, 0, 0, 1),
    (12, 9, 'famount', '金额', 1, 0, 0, 1),
    (12, 10, 'famountTax', '价税合计', 1, 0, 0, 1),
    (12, 11, 'fOperatorName', '制单人', 2, 0, 0, 1),
    (12, 12, 'fcheckerName', '审核人', 2, 0, 0, 1);
