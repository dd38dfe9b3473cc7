-- Sales invoice (kind 16): window layout, result list and query fields.
-- The view vSaleFP and its column descriptions are generated from these rows by the program, as the
-- layout designer's save generates them.
-- The tax rate column is a percent column: shown as 17, stored as 0.17. The sales order's and the
-- delivery notice's numbers of a copied line are stored as plain text; no link to the source line is
-- kept.

INSERT INTO tblBillInfo (fTypeId, fIndex, FCaption, fFieldName, FCanNull, FFieldType, fItemClassId, fLeft, fTop, fWidth, fTabIndex, fSystemType, fIsInsert, fIsVisible) VALUES
    (16, 1, '客户：', 'fcustomerid', 0, 1, 1, 240, 120, 3600, 0, 1, 1, 1);

-- Roles: 1 item, 2 name, 3 model, 4 unit, 6 price, 7 price with tax, 8 tax rate, 10 amount with tax,
-- 12 batch, 13 square metres, 30 quantity, 39 sales order number, 40 delivery notice number.
-- fIsRed columns are stored negated on red bills.
INSERT INTO tblBillInfoEntry (fTypeId, fCol, FCaption, FFieldName, fType, fNumberDec, fIsMultiRows, FFormula, fIsSum, fIsRed, FFieldType, fColId, fCanNull, fIsLock, fWidth, fSystemType, fSystemTypeId, fIsInsert, fIsVisible) VALUES
    (16, 1, '物料代码', 'fitemid', 3, 0, 0, '', 0, 0, 1, 3, 0, 0, 12, 1, 1, 1, 1),
    (16, 2, '物料名称', 'fitemidName', 3, 0, 0, '', 0, 0, 0, 0, 1, 1, 18, 1, 2, 0, 1),
    (16, 3, '规格型号', 'fModel', 3, 0, 0, '', 0, 0, 0, 0, 1, 1, 12, 1, 3, 0, 1),
    (16, 4, '单位', 'fUnit', 3, 0, 0, '', 0, 0, 0, 0, 1, 1, 6, 1, 4, 0, 1),
    (16, 5, '批次号', 'fbatchno', 3, 0, 0, '', 0, 0, 0, 0, 1, 0, 10, 1, 12, 1, 1),
    (16, 6, '平方米', 'fweight', 2, 4, 0, '', 1, 1, 0, 0, 1, 0, 10, 1, 13, 1, 1),
    (16, 7, '数量', 'fqty2', 2, 2, 0, '', 1, 1, 0, 0, 1, 0, 8, 1, 30, 1, 1),
    (16, 8, '单价', 'fprice', 2, 4, 0, '', 0, 0, 0, 0, 1, 0, 10, 1, 6, 1, 1),
    (16, 9, '税率', 'fTaxRate', 7, 0, 0, '', 0, 0, 0, 0, 1, 0, 6, 1, 8, 1, 1),
    (16, 10, '含税单价', 'fTaxPrice', 2, 4, 0, '', 0, 0, 0, 0, 1, 0, 10, 1, 7, 1, 1),
    (16, 11, '价税合计', 'famountTax', 2, 2, 0, '', 1, 1, 0, 0, 1, 0, 12, 1, 10, 1, 1),
    (16, 12, '销售订单号', 'fAInterIdBillNo', 3, 0, 0, '', 0, 0, 0, 0, 1, 1, 14, 1, 39, 1, 1),
    (16, 13, '发货通知单号', 'fBInterIdBillNo', 3, 0, 0, '', 0, 0, 0, 0, 1, 1, 14, 1, 40, 1, 1),
    (16, 14, '备注', 'fmemory', 3, 0, 0, '', 0, 0, 0, 0, 1, 0, 20, 0, 0, 1, 1);

INSERT INTO tblFindInfo (fTypeId, fView, fBillName) VALUES (16, 'vSaleFP', '销售发票');

-- Result list: the bill-level (merged) columns first.
INSERT INTO tblFindInfoEntry (ftypeid, fEntryid, fFieldName, fTitleName, fAlign, fDataFormat, fIsShow, fIsSum, fIsMerge, fIsDefault, fWidth) VALUES
    (16, 1, 'fbillno', '单据编号', '1', '', 1, 0, 1, 1, 0),
    (16, 2, 'fdate', '日期', '1', '', 1, 0, 1, 1, 0),
    (16, 3, 'fcustomeridName', '客户', '1', '', 1, 0, 1, 1, 0),
    (16, 4, 'fStatusname', '状态', '4', '', 1, 0, 1, 1, 0),
    (16, 5, 'fcancellationName', '作废情况', '4', '', 1, 0, 1, 1, 0),
    (16, 6, 'frobname', '红蓝字', '4', '', 1, 0, 1, 1, 0),
    (16, 7, 'fOperatorName', '制单人', '1', '', 1, 0, 1, 1, 0),
    (16, 8, 'fcheckerName', '审核人', '1', '', 1, 0, 1, 1, 0),
    (16, 9, 'fitemidNumber', '物料代码', '1', '', 1, 0, 0, 1, 0),
    (16, 10, 'fitemidName', '物料名称', '1', '', 1, 0, 0, 1, 0),
    (16, 11, 'fModel', '规格型号', '1', '', 1, 0, 0, 1, 0),
    (16, 12, 'fUnit', '单位', '1', '', 1, 0, 0, 1, 0),
    (16, 13, 'fbatchno', '批次号', '1', '', 1, 0, 0, 1, 0),
    (16, 14, 'fweight', '平方米', '7', '', 1, 1, 0, 1, 0),
    (16, 15, 'fqty2', '数量', '7', '', 1, 1, 0, 1, 0),
    (16, 16, 'fprice', '单价', '7', '', 1, 0, 0, 1, 0),
    (16, 17, 'fTaxPrice', '含税单价', '7', '', 1, 0, 0, 1, 0),
    (16, 18, 'famountTax', '价税合计', '7', '', 1, 1, 0, 1, 0),
    (16, 19, 'fAInterIdBillNo', '销售订单号', '1', '', 1, 0, 0, 1, 0),
    (16, 20, 'fBInterIdBillNo', '发货通知单号', '1', '', 1, 0, 0, 1, 0),
    (16, 21, 'fmemory', '备注', '1', '', 1, 0, 0, 1, 0);

INSERT INTO tblFindInfoEntry2 (fTypeId, fEntryId, fFieldName, fTitleName, fNumType, fItemClassId, fNumberName, fIsDefault) VALUES
    (16, 1, 'fbillno', '单据编号', 2, 0, 0, 1),
    (16, 2, 'fdate', '单据日期', 3, 0, 0, 1),
    (16, 3, 'fcustomeridName', '客户', 2, 1, 1, 1),
    (16, 4, 'fitemidNumber', '物料代码', 2, 3, 0, 1),
    (16, 5, 'fitemidName', '物料名称', 2, 3, 1, 1),
    (16, 6, 'fModel', '规格型号', 2, 0, 0, 1),
    (16, 7, 'fbatchno', '批次号', 2, 0, 0, 1),
    (16, 8, 'fqty2', '数量', 1, 0, 0, 1),
    (16, 9, 'famountTax', '价税合计', 1, 0, 0, 1),
    (16, 10, 'fAInterIdBillNo', '销售订单号', 2, 0, 0, 1),
    (16, 11, 'fBInterIdBillNo', '发货通知单号', 2, 0, 0, 1),
    (16, 12, 'fOperatorName', '制单人', 2, 0, 0, 1),
    (16, 13, 'fcheckerName', '审核人', 2, 0, 0, 1);
