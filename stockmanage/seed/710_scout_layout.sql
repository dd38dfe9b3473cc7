-- Sales issue (kind 3): window layout, result list and query fields.
-- The view vGSCOut and its column descriptions are generated from these rows by the program, as the
-- layout designer's save generates them.
-- The warehouse is header field 4, whose stock the batch picker lists; the salesman is femperid.
-- The tax rate column is a percent column: shown as 17, stored as 0.17.

INSERT INTO tblBillInfo (fTypeId, fIndex, FCaption, fFieldName, FCanNull, FFieldType, fItemClassId, fLeft, fTop, fWidth, fTabIndex, fSystemType, fIsInsert, fIsVisible) VALUES
    (3, 1, '客户：', 'fcustomerid', 0, 1, 1, 240, 120, 3600, 0, 1, 1, 1),
    (3, 2, '部门：', 'fdeptid', 1, 1, 5, 5100, 120, 3600, 1, 1, 1, 1),
    (3, 3, '业务员：', 'femperid', 1, 1, 9, 240, 600, 3600, 2, 1, 1, 1),
    (3, 4, '发货仓库：', 'fstockid1', 0, 1, 4, 5100, 600, 3600, 3, 1, 1, 1);

-- Roles: 1 item, 2 name, 3 model, 4 unit, 5 boxes, 6 price, 7 price with tax, 8 tax rate, 9 amount,
-- 10 amount with tax, 12 batch, 13 square metres, 14 tax, 16 pieces, 17 loose pieces, 30 quantity,
-- 39 source sales order, 40 source delivery notice, 42 discount, 43 discounted amount with tax.
-- fIsRed columns are stored negated on red bills.
INSERT INTO tblBillInfoEntry (fTypeId, fCol, FCaption, FFieldName, fType, fNumberDec, fIsMultiRows, FFormula, fIsSum, fIsRed, FFieldType, fColId, fCanNull, fIsLock, fWidth, fSystemType, fSystemTypeId, fIsInsert, fIsVisible) VALUES
    (3, 1, '物料代码', 'fitemid', 3, 0, 0, '', 0, 0, 1, 3, 0, 0, 12, 1, 1, 1, 1),
    (3, 2, '物料名称', 'fitemidName', 3, 0, 0, '', 0, 0, 0, 0, 1, 1, 18, 1, 2, 0, 1),
    (3, 3, '规格型号', 'fModel', 3, 0, 0, '', 0, 0, 0, 0, 1, 1, 12, 1, 3, 0, 1),
    (3, 4, '单位', 'fUnit', 3, 0, 0, '', 0, 0, 0, 0, 1, 1, 6, 1, 4, 0, 1),
    (3, 5, '库位', 'fstockplaceid', 3, 0, 0, '', 0, 0, 1, 10, 1, 0, 8, 1, 0, 1, 1),
    (3, 6, '批次号', 'fbatchno', 3, 0, 0, '', 0, 0, 0, 0, 1, 0, 10, 1, 12, 1, 1),
    (3, 7, '箱数', 'fqty', 2, 2, 0, '', 1, 1, 0, 0, 1, 0, 8, 1, 5, 1, 1),
    (3, 8, '散片', 'fLooseZS', 2, 0, 0, '', 0, 0, 0, 0, 1, 0, 6, 1, 17, 0, 1),
    (3, 9, '片数', 'fzs', 2, 0, 0, '', 1, 1, 0, 0, 1, 1, 8, 1, 16, 1, 1),
    (3, 10, '平方米', 'fweight', 2, 4, 0, '', 1, 1, 0, 0, 1, 1, 10, 1, 13, 1, 1),
    (3, 11, '数量', 'fqty2', 2, 2, 0, '', 1, 1, 0, 0, 1, 0, 8, 1, 30, 1, 1),
    (3, 12, '单价', 'fprice', 2, 4, 0, '', 0, 0, 0, 0, 1, 0, 10, 1, 6, 1, 1),
    (3, 13, '含税单价', 'fTaxPrice', 2, 4, 0, '', 0, 0, 0, 0, 1, 0, 10, 1, 7, 1, 1),
    (3, 14, '税率', 'fTaxRate', 7, 0, 0, '', 0, 0, 0, 0, 1, 0, 6, 1, 8, 1, 1),
    (3, 15, '金额', 'famount', 2, 2, 0, '', 1, 1, 0, 0, 1, 0, 12, 1, 9, 1, 1),
    (3, 16, '价税合计', 'famountTax', 2, 2, 0, '', 1, 1, 0, 0, 1, 0, 12, 1, 10, 1, 1),
    (3, 17, '税额', 'fTax', 2, 2, 0, '', 1, 1, 0, 0, 1, 1, 10, 1, 14, 1, 1),
    (3, 18, '折扣', 'fdiscount', 2, 4, 0, '', 0, 0, 0, 0, 1, 0, 8, 1, 42, 1, 1),
    (3, 19, '折后价税合计', 'famountTaxZK', 2, 2, 0, '', 1, 1, 0, 0, 1, 1, 12, 1, 43, 1, 1),
    (3, 20, '销售订单号', 'fAInterIdBillNo', 3, 0, 0, '', 0, 0, 0, 0, 1, 1, 14, 1, 39, 0, 1),
    (3, 21, '发货通知单号', 'fBInterIdBillNo', 3, 0, 0, '', 0, 0, 0, 0, 1, 1, 14, 1, 40, 0, 1),
    (3, 22, '备注', 'fmemory', 3, 0, 0, '', 0, 0, 0, 0, 1, 0, 20, 0, 0, 1, 1),
    (3, 23, '色别', 'fsb', 3, 0, 0, '', 0, 0, 1, 11, 1, 0, 8, 1, 0, 1, 1);

INSERT INTO tblFindInfo (fTypeId, fView, fBillName) VALUES (3, 'vGSCOut', '销售出库单');

-- Result list: the bill-level (merged) columns first.
INSERT INTO tblFindInfoEntry (ftypeid, fEntryid, fFieldName, fTitleName, fAlign, fDataFormat, fIsShow, fIsSum, fIsMerge, fIsDefault, fWidth) VALUES
    (3, 1, 'fbillno', '单据编号', '1', '', 1, 0, 1, 1, 0),
    (3, 2, 'fdate', '日期', '1', '', 1, 0, 1, 1, 0),
    (3, 3, 'fcustomeridName', '客户', '1', '', 1, 0, 1, 1, 0),
    (3, 4, 'fstockid1Name', '发货仓库', '1', '', 1, 0, 1, 1, 0),
    (3, 5, 'femperidName', '业务员', '1', '', 1, 0, 1, 1, 0),
    (3, 6, 'fStatusname', '状态', '4', '', 1, 0, 1, 1, 0),
    (3, 7, 'fcancellationName', '作废情况', '4', '', 1, 0, 1, 1, 0),
    (3, 8, 'frobname', '红蓝字', '4', '', 1, 0, 1, 1, 0),
    (3, 9, 'fOperatorName', '制单人', '1', '', 1, 0, 1, 1, 0),
    (3, 10, 'fcheckerName', '审核人', '1', '', 1, 0, 1, 1, 0),
    (3, 11, 'fitemidNumber', '物料代码', '1', '', 1, 0, 0, 1, 0),
    (3, 12, 'fitemidName', '物料名称', '1', '', 1, 0, 0, 1, 0),
    (3, 13, 'fModel', '规格型号', '1', '', 1, 0, 0, 1, 0),
    (3, 14, 'fUnit', '单位', '1', '', 1, 0, 0, 1, 0),
    (3, 15, 'fbatchno', '批次号', '1', '', 1, 0, 0, 1, 0),
    (3, 16, 'fqty', '箱数', '7', '', 1, 1, 0, 1, 0),
    (3, 17, 'fzs', '片数', '7', '', 1, 1, 0, 1, 0),
    (3, 18, 'fweight', '平方米', '7', '', 1, 1, 0, 1, 0),
    (3, 19, 'fqty2', '数量', '7', '', 1, 1, 0, 1, 0),
    (3, 20, 'fprice', '单价', '7', '', 1, 0, 0, 1, 0),
    (3, 21, 'fTaxPrice', '含税单价', '7', '', 1, 0, 0, 1, 0),
    (3, 22, 'famount', '金额', '7', '', 1, 1, 0, 1, 0),
    (3, 23, 'famountTax', '价税合计', '7', '', 1, 1, 0, 1, 0),
    (3, 24, 'famountTaxZK', '折后价税合计', '7', '', 1, 1, 0, 1, 0),
    (3, 25, 'fAInterIdBillNo', '销售订单号', '1', '', 1, 0, 0, 1, 0),
    (3, 26, 'fBInterIdBillNo', '发货通知单号', '1', '', 1, 0, 0, 1, 0),
    (3, 27, 'fmemory', '备注', '1', '', 1, 0, 0, 1, 0);

INSERT INTO tblFindInfoEntry2 (fTypeId, fEntryId, fFieldName, fTitleName, fNumType, fItemClassId, fNumberName, fIsDefault) VALUES
    (3, 1, 'fbillno', '单据编号', 2, 0, 0, 1),
    (3, 2, 'fdate', '单据日期', 3, 0, 0, 1),
    (3, 3, 'fcustomeridName', '客户', 2, 1, 1, 1),
    (3, 4, 'fstockid1Name', '发货仓库', 2, 4, 1, 1),
    (3, 5, 'femperidName', '业务员', 2, 9, 1, 1),
    (3, 6, 'fitemidNumber', '物料代码', 2, 3, 0, 1),
    (3, 7, 'fitemidName', '物料名称', 2, 3, 1, 1),
    (3, 8, 'fModel', '规格型号', 2, 0, 0, 1),
    (3, 9, 'fbatchno', '批次号', 2, 0, 0, 1),
    (3, 10, 'fqty2', '数量', 1, 0, 0, 1),
    (3, 11, 'famount', '金额', 1, 0, 0, 1),
    (3, 12, 'famountTaxZK', '折后价税合计', 1, 0, 0, 1),
    (3, 13, 'fAInterIdBillNo', '销售订单号', 2, 0, 0, 1),
    (3, 14, 'fBInterIdBillNo', '发货通知单号', 2, 0, 0, 1),
    (3, 15, 'fOperatorName', '制单人', 2, 0, 0, 1),
    (3, 16, 'fcheckerName', '审核人', 2, 0, 0, 1);
