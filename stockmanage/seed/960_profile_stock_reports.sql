-- Profile edition current stock: 200 profiles (vXCTimeStock, per customer), 606 raw profiles (the same
-- view, no customer), 602 billets (vLBTimeStock). Their columns are the result-list rows below, their
-- query fields the second list; the result-list setup edits both through tblFindInfo and tblViewDesc.

INSERT INTO tblFindInfo (fTypeId, fView, fBillName) VALUES
    (200, 'vXCTimeStock', '铝型材即时库存'),
    (606, 'vXCTimeStock', '素材即时库存'),
    (602, 'vLBTimeStock', '铝棒即时库存');

INSERT INTO tblFindInfoEntry (ftypeid, fEntryid, fFieldName, fTitleName, fAlign, fDataFormat, fIsShow, fIsSum, fIsMerge, fIsDefault, fWidth) VALUES
    (200, 1, 'fItemIdNumber', '物料代码', '1', '', 1, 0, 1, 1, 0),
    (200, 2, 'fItemIdName', '物料名称', '1', '', 1, 0, 1, 1, 0),
    (200, 3, 'fnumber1', '型号', '1', '', 1, 0, 0, 1, 0),
    (200, 4, 'fmodel', '壁厚', '1', '', 1, 0, 0, 1, 0),
    (200, 5, 'fstockidname', '仓库', '1', '', 1, 0, 0, 1, 0),
    (200, 6, 'fsbname', '色别', '1', '', 1, 0, 0, 1, 0),
    (200, 7, 'fBatchno', '批号', '1', '', 1, 0, 0, 1, 0),
    (200, 8, 'fcustidname', '客户', '1', '', 1, 0, 0, 1, 0),
    (200, 9, 'fprice', '单价', '7', '', 1, 0, 0, 1, 0),
    (200, 10, 'fqty', '支数', '7', '', 1, 1, 0, 1, 0),
    (200, 11, 'fweight', '重量', '7', '', 1, 1, 0, 1, 0),
    (200, 12, 'famount', '金额', '7', '', 1, 1, 0, 1, 0),
    (606, 1, 'fItemIdNumber', '物料代码', '1', '', 1, 0, 1, 1, 0),
    (606, 2, 'fItemIdName', '物料名称', '1', '', 1, 0, 1, 1, 0),
    (606, 3, 'fnumber1', '型号', '1', '', 1, 0, 0, 1, 0),
    (606, 4, 'fmodel', '壁厚', '1', '', 1, 0, 0, 1, 0),
    (606, 5, 'fstockidname', '仓库', '1', '', 1, 0, 0, 1, 0),
    (606, 6, 'fsbname', '色别', '1', '', 1, 0, 0, 1, 0),
    (606, 7, 'fBatchno', '批号', '1', '', 1, 0, 0, 1, 0),
    (606, 8, 'fqty', '支数', '7', '', 1, 1, 0, 1, 0),
    (606, 9, 'fweight', '重量', '7', '', 1, 1, 0, 1, 0),
    (606, 10, 'famount', '金额', '7', '', 1, 1, 0, 1, 0),
    (602, 1, 'fItemIdNumber', '铝棒代码', '1', '', 1, 0, 1, 1, 0),
    (602, 2, 'fItemIdName', '名称', '1', '', 1, 0, 1, 1, 0),
    (602, 3, 'fmodel', '规格', '1', '', 1, 0, 0, 1, 0),
    (602, 4, 'fstockidname', '仓库', '1', '', 1, 0, 0, 1, 0),
    (602, 5, 'fBatchno', '批号', '1', '', 1, 0, 0, 1, 0),
    (602, 6, 'fweight', '数量 (千克)', '7', '', 1, 1, 0, 1, 0),
    (602, 7, 'fprice', '单价', '7', '', 1, 0, 0, 1, 0),
    (602, 8, 'famount', '金额', '7', '', 1, 1, 0, 1, 0);

INSERT INTO tblFindInfoEntry2 (fTypeId, fEntryId, fFieldName, fTitleName, fNumType, fItemClassId, fNumberName, fIsDefault) VALUES
    (200, 1, 'fItemIdNumber', '物料代码', 2, 3, 0, 1),
    (200, 2, 'fItemIdName', '物料名称', 2, 3, 1, 1),
    (200, 3, 'fStockIdNumber', '仓库代码', 2, 4, 0, 1),
    (200, 4, 'fsbname', '色别', 2, 11, 1, 1),
    (200, 5, 'fBatchno', '批号', 2, 0, 0, 1),
    (200, 6, 'fqty', '支数', 1, 0, 0, 1),
    (200, 7, 'fweight', '重量', 1, 0, 0, 1),
    (606, 1, 'fItemIdNumber', '物料代码', 2, 3, 0, 1),
    (606, 2, 'fItemIdName', '物料名称', 2, 3, 1, 1),
    (606, 3, 'fStockIdNumber', '仓库代码', 2, 4, 0, 1),
    (606, 4, 'fsbname', '色别', 2, 11, 1, 1),
    (606, 5, 'fBatchno', '批号', 2, 0, 0, 1),
    (606, 6, 'fqty', '支数', 1, 0, 0, 1),
    (606, 7, 'fweight', '重量', 1, 0, 0, 1),
    (602, 1, 'fItemIdNumber', '物料代码', 2, 3, 0, 1),
    (602, 2, 'fItemIdName', '物料名称', 2, 3, 1, 1),
    (602, 3, 'fStockIdNumber', '仓库代码', 2, 4, 0, 1),
    (602, 4, 'fsbname', '色别', 2, 11, 1, 1),
    (602, 5, 'fBatchno', '批号', 2, 0, 0, 1),
    (602, 6, 'fqty', '支数', 1, 0, 0, 1),
    (602, 7, 'fweight', '重量', 1, 0, 0, 1);

INSERT INTO tblViewDesc (fTypeId, fFieldName, FFieldDesc, fFieldType) VALUES
    (200, 'fItemIdNumber', '物料代码', 0), (200, 'fItemIdName', '物料名称', 0), (200, 'fnumber1', '型号', 0),
    (200, 'fmodel', '壁厚', 0), (200, 'fStockIdNumber', '仓库代码', 0), (200, 'fstockidname', '仓库', 0),
    (200, 'fsbname', '色别', 0), (200, 'fBatchno', '批号', 0), (200, 'fcustidname', '客户', 0),
    (200, 'fprice', '单价', 1), (200, 'fqty', '支数', 1), (200, 'fweight', '重量', 1), (200, 'famount', '金额', 1),
    (606, 'fItemIdNumber', '物料代码', 0), (606, 'fItemIdName', '物料名称', 0), (606, 'fnumber1', '型号', 0),
    (606, 'fmodel', '壁厚', 0), (606, 'fStockIdNumber', '仓库代码', 0), (606, 'fstockidname', '仓库', 0),
    (606, 'fsbname', '色别', 0), (606, 'fBatchno', '批号', 0),
    (606, 'fprice', '单价', 1), (606, 'fqty', '支数', 1), (606, 'fweight', '重量', 1), (606, 'famount', '金额', 1),
    (602, 'fItemIdNumber', '铝棒代码', 0), (602, 'fItemIdName', '名称', 0), (602, 'fmodel', '规格', 0),
    (602, 'fStockIdNumber', '仓库代码', 0), (602, 'fstockidname', '仓库', 0), (602, 'fsbname', '色别', 0), (602, 'fBatchno', '批号', 0),
    (602, 'fprice', '单价', 1), (602, 'fqty', '支数', 1), (602, 'fweight', '数量 (千克)', 1), (602, 'famount', '金额', 1);
