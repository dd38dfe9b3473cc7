-- Amount adjustment (kind 6): window layout, result list and query fields.
-- The view vAmount and its column descriptions are created from these rows by the program (the routine
-- the layout designer uses).
-- The warehouse is header field 1, whose stock the batch picker lists; it is required.

INSERT INTO tblBillInfo (fTypeId, fIndex, FCaption, fFieldName, FCanNull, FFieldType, fItemClassId, fLeft, fTop, fWidth, fTabIndex, fSystemType, fIsInsert, fIsVisible) VALUES
    (6, 1, '仓库：', 'fstockid1', 0, 1, 4, 240, 120, 3600, 0, 1, 1, 1);

-- Roles: 1 item, 2 name, 3 model, 5 boxes, 6 price, 9 amount, 12 batch, 13 square metres, 16 pieces.
-- No unit and no second quantity: an adjustment never moves fqty2. Location, colour, moisture and grade
-- are look-ups of their classes (10 to 13). fIsRed columns are negated on red bills.
INSERT INTO tblBillInfoEntry (fTypeId, fCol, FCaption, FFieldName, fType, fNumberDec, fIsMultiRows, FFormula, fIsSum, fIsRed, FFieldType, fColId, fCanNull, fIsLock, fWidth, fSystemType, fSystemTypeId, fIsInsert, fIsVisible) VALUES
    (6, 1, '物料代码', 'fitemid', 3, 0, 0, '', 0, 0, 1, 3, 0, 0, 12, 1, 1, 1, 1),
    (6, 2, '物料名称', 'fitemidName', 3, 0, 0, '', 0, 0, 0, 0, 1, 1, 18, 1, 2, 0, 1),
    (6, 3, '规格型号', 'fModel', 3, 0, 0, '', 0, 0, 0, 0, 1, 1, 12, 1, 3, 0, 1),
    (6, 4, '库位', 'fstockplaceid', 3, 0, 0, '', 0, 0, 1, 10, 1, 0, 8, 1, 0, 1, 1),
    (6, 5, '批次号', 'fbatchno', 3, 0, 0, '', 0, 0, 0, 0, 1, 0, 10, 1, 12, 1, 1),
    (6, 6, '色别', 'fsb', 3, 0, 0, '', 0, 0, 1, 11, 1, 0, 8, 1, 0, 1, 1),
    (6, 7, '水份', 'fsf', 3, 0, 0, '', 0, 0, 1, 12, 1, 0, 8, 1, 0, 1, 1),
    (6, 8, '等级', 'fdj', 3, 0, 0, '', 0, 0, 1, 13, 1, 0, 8, 1, 0, 1, 1),
    (6, 9, '箱数', 'fqty', 2, 2, 0, '', 1, 1, 0, 0, 1, 0, 8, 1, 5, 1, 1),
    (6, 10, '片数', 'fzs', 2, 0, 0, '', 1, 1, 0, 0, 1, 0, 8, 1, 16, 1, 1),
    (6, 11, '平方米', 'fweight', 2, 2, 0, '', 1, 1, 0, 0, 1, 0, 10, 1, 13, 1, 1),
    (6, 12, '单价', 'fprice', 2, 4, 0, '', 0, 0, 0, 0, 1, 0, 10, 1, 6, 1, 1),
    (6, 13, '金额', 'famount', 2, 2, 0, '', 1, 1, 0, 0, 1, 0, 12, 1, 9, 1, 1),
    (6, 14, '备注', 'fmemory', 3, 0, 0, '', 0, 0, 0, 0, 1, 0, 20, 0, 0, 1, 1);

INSERT INTO tblFindInfo (fTypeId, fView, fBillName) VALUES (6, 'vAmount', '金额调整单');

-- Result list: the bill-level (merged) columns first.
INSERT INTO tblFindInfoEntry (ftypeid, fEntryid, fFieldName, fTitleName, fAlign, fDataFormat, fIsShow, fIsSum, fIsMerge, fIsDefault, fWidth) VALUES
    (6, 1, 'fbillno', '单据编号', '1', '', 1, 0, 1, 1, 0),
    (6, 2, 'fdate', '日期', '1', '', 1, 0, 1, 1, 0),
    (6, 3, 'fstockid1Name', '仓库', '1', '', 1, 0, 1, 1, 0),
    (6, 4, 'fStatusname', '状态', '4', '', 1, 0, 1, 1, 0),
    (6, 5, 'fcancellationName', '作废情况', '4', '', 1, 0, 1, 1, 0),
    (6, 6, 'frobname', '红蓝字', '4', '', 1, 0, 1, 1, 0),
    (6, 7, 'fOperatorName', '制单人', '1', '', 1, 0, 1, 1, 0),
    (6, 8, 'fcheckerName', '审核人', '1', '', 1, 0, 1, 1, 0),
    (6, 9, 'fitemidNumber', '物料代码', '1', '', 1, 0, 0, 1, 0),
    (6, 10, 'fitemidName', '物料名称', '1', '', 1, 0, 0, 1, 0),
    (6, 11, 'fModel', '规格型号', '1', '', 1, 0, 0, 1, 0),
    (6, 12, 'fstockplaceidName', '库位', '1', '', 1, 0, 0, 1, 0),
    (6, 13, 'fbatchno', '批次号', '1', '', 1, 0, 0, 1, 0),
    (6, 14, 'fsbName', '色别', '1', '', 1, 0, 0, 1, 0),
    (6, 15, 'fsfName', '水份', '1', '', 1, 0, 0, 1, 0),
    (6, 16, 'fdjName', '等级', '1', '', 1, 0, 0, 1, 0),
    (6, 17, 'fqty', '箱数', '7', '', 1, 1, 0, 1, 0),
    (6, 18, 'fzs', '片数', '7', '', 1, 1, 0, 1, 0),
    (6, 19, 'fweight', '平方米', '7', '', 1, 1, 0, 1, 0),
    (6, 20, 'fprice', '单价', '7', '', 1, 0, 0, 1, 0),
    (6, 21, 'famount', '金额', '7', '', 1, 1, 0, 1, 0),
    (6, 22, 'fmemory', '备注', '1', '', 1, 0, 0, 1, 0);

INSERT INTO tblFindInfoEntry2 (fTypeId, fEntryId, fFieldName, fTitleName, fNumType, fItemClassId, fNumberName, fIsDefault) VALUES
    (6, 1, 'fbillno', '单据编号', 2, 0, 0, 1),
    (6, 2, 'fdate', '单据日期', 3, 0, 0, 1),
    (6, 3, 'fstockid1Name', '仓库', 2, 4, 1, 1),
    (6, 4, 'fitemidNumber', '物料代码', 2, 3, 0, 1),
    (6, 5, 'fitemidName', '物料名称', 2, 3, 1, 1),
    (6, 6, 'fModel', '规格型号', 2, 0, 0, 1),
    (6, 7, 'fbatchno', '批次号', 2, 0, 0, 1),
    (6, 8, 'famount', '金额', 1, 0, 0, 1),
    (6, 9, 'fOperatorName', '制单人', 2, 0, 0, 1),
    (6, 10, 'fcheckerName', '审核人', 2, 0, 0, 1);
