-- Other receipt (kind 7): window layout, view column descriptions, result list and query fields.
-- The view vGOtherIn is created from these rows by the program (the routine the layout designer uses).
-- The receiving warehouse is header field 1 and required.

INSERT INTO tblBillInfo (fTypeId, fIndex, FCaption, fFieldName, FCanNull, FFieldType, fItemClassId, fLeft, fTop, fWidth, fTabIndex, fSystemType, fIsInsert, fIsVisible) VALUES
    (7, 1, '收货仓库：', 'fstockid1', 0, 1, 4, 240, 120, 3600, 0, 1, 1, 1);

-- Roles: 1 item, 2 name, 3 model, 4 unit, 5 boxes, 6 price, 9 amount, 12 batch, 13 square metres,
-- 16 pieces, 17 loose pieces, 30 quantity. Location, colour, moisture and grade are look-ups of their
-- classes (10 to 13). fIsRed columns are stored negated on red bills.
INSERT INTO tblBillInfoEntry (fTypeId, fCol, FCaption, FFieldName, fType, fNumberDec, fIsMultiRows, FFormula, fIsSum, fIsRed, FFieldType, fColId, fCanNull, fIsLock, fWidth, fSystemType, fSystemTypeId, fIsInsert, fIsVisible) VALUES
    (7, 1, '物料代码', 'fitemid', 3, 0, 0, '', 0, 0, 1, 3, 0, 0, 12, 1, 1, 1, 1),
    (7, 2, '物料名称', 'fitemidName', 3, 0, 0, '', 0, 0, 0, 0, 1, 1, 18, 1, 2, 0, 1),
    (7, 3, '规格型号', 'fModel', 3, 0, 0, '', 0, 0, 0, 0, 1, 1, 12, 1, 3, 0, 1),
    (7, 4, '单位', 'fUnit', 3, 0, 0, '', 0, 0, 0, 0, 1, 1, 6, 1, 4, 0, 1),
    (7, 5, '库位', 'fstockplaceid', 3, 0, 0, '', 0, 0, 1, 10, 1, 0, 8, 1, 0, 1, 1),
    (7, 6, '批次号', 'fbatchno', 3, 0, 0, '', 0, 0, 0, 0, 1, 0, 10, 1, 12, 1, 1),
    (7, 7, '色别', 'fsb', 3, 0, 0, '', 0, 0, 1, 11, 1, 0, 8, 1, 0, 1, 1),
    (7, 8, '水份', 'fsf', 3, 0, 0, '', 0, 0, 1, 12, 1, 0, 8, 1, 0, 1, 1),
    (7, 9, '等级', 'fdj', 3, 0, 0, '', 0, 0, 1, 13, 1, 0, 8, 1, 0, 1, 1),
    (7, 10, '箱数', 'fqty', 2, 2, 0, '', 1, 1, 0, 0, 1, 0, 8, 1, 5, 1, 1),
    (7, 11, '散片', 'fLooseZS', 2, 0, 0, '', 0, 0, 0, 0, 1, 0, 6, 1, 17, 0, 1),
    (7, 12, '片数', 'fzs', 2, 0, 0, '', 1, 1, 0, 0, 1, 1, 8, 1, 16, 1, 1),
    (7, 13, '平方米', 'fweight', 2, 2, 0, '', 1, 1, 0, 0, 1, 1, 10, 1, 13, 1, 1),
    (7, 14, '数量', 'fqty2', 2, 2, 0, '', 1, 1, 0, 0, 1, 0, 8, 1, 30, 1, 1),
    (7, 15, '单价', 'fprice', 2, 4, 0, '', 0, 0, 0, 0, 1, 0, 10, 1, 6, 1, 1),
    (7, 16, '金额', 'famount', 2, 2, 0, '', 1, 1, 0, 0, 1, 0, 12, 1, 9, 1, 1),
    (7, 17, '备注', 'fmemory', 3, 0, 0, '', 0, 0, 0, 0, 1, 0, 20, 0, 0, 1, 1);

INSERT INTO tblViewDesc (fTypeId, fFieldName, FFieldDesc, fFieldType) VALUES
    (7, 'fbillno', '单据编号', 0),
    (7, 'fdate', '单据日期', 0),
    (7, 'fstatusName', '状态', 0),
    (7, 'fcancellationName', '作废情况', 0),
    (7, 'fcheckername', '审核人', 0),
    (7, 'fOperatorName', '制单人', 0),
    (7, 'fModel', '规格型号', 0),
    (7, 'fUnit', '计量单位', 0),
    (7, 'frobname', '红蓝字', 0),
    (7, 'fitemidNumber', '物料代码编码', 0),
    (7, 'fitemidName', '物料代码名称', 0),
    (7, 'fbatchno', '批次号', 0),
    (7, 'fqty', '箱数', 1),
    (7, 'fzs', '片数', 1),
    (7, 'fweight', '平方米', 1),
    (7, 'fqty2', '数量', 1),
    (7, 'fprice', '单价', 1),
    (7, 'famount', '金额', 1),
    (7, 'fstockplaceidNumber', '库位编码', 0),
    (7, 'fstockplaceidName', '库位名称', 0),
    (7, 'fsbNumber', '色别编码', 0),
    (7, 'fsbName', '色别名称', 0),
    (7, 'fsfNumber', '水份编码', 0),
    (7, 'fsfName', '水份名称', 0),
    (7, 'fdjNumber', '等级编码', 0),
    (7, 'fdjName', '等级名称', 0),
    (7, 'fmemory', '备注', 0),
    (7, 'fstockid1Number', '收货仓库编码', 0),
    (7, 'fstockid1Name', '收货仓库名称', 0);

INSERT INTO tblFindInfo (fTypeId, fView, fBillName) VALUES (7, 'vGOtherIn', '其它入库单');

-- Result list: the bill-level (merged) columns first.
INSERT INTO tblFindInfoEntry (ftypeid, fEntryid, fFieldName, fTitleName, fAlign, fDataFormat, fIsShow, fIsSum, fIsMerge, fIsDefault, fWidth) VALUES
    (7, 1, 'fbillno', '单据编号', '1', '', 1, 0, 1, 1, 0),
    (7, 2, 'fdate', '日期', '1', '', 1, 0, 1, 1, 0),
    (7, 3, 'fstockid1Name', '收货仓库', '1', '', 1, 0, 1, 1, 0),
    (7, 4, 'fStatusname', '状态', '4', '', 1, 0, 1, 1, 0),
    (7, 5, 'fcancellationName', '作废情况', '4', '', 1, 0, 1, 1, 0),
    (7, 6, 'frobname', '红蓝字', '4', '', 1, 0, 1, 1, 0),
    (7, 7, 'fOperatorName', '制单人', '1', '', 1, 0, 1, 1, 0),
    (7, 8, 'fcheckerName', '审核人', '1', '', 1, 0, 1, 1, 0),
    (7, 9, 'fitemidNumber', '物料代码', '1', '', 1, 0, 0, 1, 0),
    (7, 10, 'fitemidName', '物料名称', '1', '', 1, 0, 0, 1, 0),
    (7, 11, 'fModel', '规格型号', '1', '', 1, 0, 0, 1, 0),
    (7, 12, 'fUnit', '单位', '1', '', 1, 0, 0, 1, 0),
    (7, 13, 'fstockplaceidName', '库位', '1', '', 1, 0, 0, 1, 0),
    (7, 14, 'fbatchno', '批次号', '1', '', 1, 0, 0, 1, 0),
    (7, 15, 'fsbName', '色别', '1', '', 1, 0, 0, 1, 0),
    (7, 16, 'fsfName', '水份', '1', '', 1, 0, 0, 1, 0),
    (7, 17, 'fdjName', '等级', '1', '', 1, 0, 0, 1, 0),
    (7, 18, 'fqty', '箱数', '7', '', 1, 1, 0, 1, 0),
    (7, 19, 'fzs', '片数', '7', '', 1, 1, 0, 1, 0),
    (7, 20, 'fweight', '平方米', '7', '', 1, 1, 0, 1, 0),
    (7, 21, 'fqty2', '数量', '7', '', 1, 1, 0, 1, 0),
    (7, 22, 'fprice', '单价', '7', '', 1, 0, 0, 1, 0),
    (7, 23, 'famount', '金额', '7', '', 1, 1, 0, 1, 0),
    (7, 24, 'fmemory', '备注', '1', '', 1, 0, 0, 1, 0);

INSERT INTO tblFindInfoEntry2 (fTypeId, fEntryId, fFieldName, fTitleName, fNumType, fItemClassId, fNumberName, fIsDefault) VALUES
    (7, 1, 'fbillno', '单据编号', 2, 0, 0, 1),
    (7, 2, 'fdate', '单据日期', 3, 0, 0, 1),
    (7, 3, 'fstockid1Name', '收货仓库', 2, 4, 1, 1),
    (7, 4, 'fitemidNumber', '物料代码', 2, 3, 0, 1),
    (7, 5, 'fitemidName', '物料名称', 2, 3, 1, 1),
    (7, 6, 'fModel', '规格型号', 2, 0, 0, 1),
    (7, 7, 'fbatchno', '批次号', 2, 0, 0, 1),
    (7, 8, 'fqty2', '数量', 1, 0, 0, 1),
    (7, 9, 'famount', '金额', 1, 0, 0, 1),
    (7, 10, 'fOperatorName', '制单人', 2, 0, 0, 1),
    (7, 11, 'fcheckerName', '审核人', 2, 0, 0, 1);
