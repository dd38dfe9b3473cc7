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

-- Print templates: the visible columns in the order of the seeded result lists as the fields f1..fn;
-- header item 2 takes the criteria, footer item 2 the user.
INSERT INTO tblReportPrint (finterid, fFileName, fReportName, fcontent) VALUES
    (200, '铝型材即时库存.grf', '铝型材即时库存', CAST('{"format":"kvreport","version":1,"title":"铝型材即时库存","page":{"paper":"A4","orientation":"landscape","margins":{"left":10,"top":12,"right":10,"bottom":12}},"font":{"family":"Noto Sans CJK SC","size":9},"fields":[{"name":"f1","type":1},{"name":"f2","type":1},{"name":"f3","type":1},{"name":"f4","type":1},{"name":"f5","type":1},{"name":"f6","type":1},{"name":"f7","type":1},{"name":"f8","type":1},{"name":"f9","type":1},{"name":"f10","type":1},{"name":"f11","type":1},{"name":"f12","type":1}],"reportHeader":{"height":20,"items":[{"type":"text","x":0,"y":0,"width":277,"height":10,"text":"{#title}","font":{"family":"Noto Sans CJK SC","size":16,"bold":true},"align":"center"},{"type":"text","x":0,"y":12,"width":277,"height":6,"text":"","font":{"family":"Noto Sans CJK SC","size":9}}]},"pageHeader":{"height":0,"items":[]},"detail":{"headerHeight":8,"rowHeight":7,"headerFont":{"family":"Noto Sans CJK SC","size":8,"bold":true},"font":{"family":"Noto Sans CJK SC","size":8},"border":true,"columns":[{"title":"物料代码","field":"f1","width":21.74},{"title":"物料名称","field":"f2","width":34.62},{"title":"型号","field":"f3","width":25.97},{"title":"壁厚","field":"f4","width":17.31},{"title":"仓库","field":"f5","width":25.97},{"title":"色别","field":"f6","width":17.31},{"title":"批号","field":"f7","width":25.97},{"title":"客户","field":"f8","width":30.2},{"title":"单价","field":"f9","width":17.31,"align":"right"},{"title":"支数","field":"f10","width":17.31,"align":"right"},{"title":"重量","field":"f11","width":17.31,"align":"right"},{"title":"金额","field":"f12","width":25.97,"align":"right"}]},"reportFooter":{"height":10,"items":[{"type":"line","x":0,"y":1,"width":277,"height":0,"lineWidth":0.3},{"type":"text","x":0,"y":3,"width":120,"height":6,"text":"制表人:","font":{"family":"Noto Sans CJK SC","size":9}}]},"pageFooter":{"height":8,"items":[{"type":"text","x":0,"y":1,"width":277,"height":6,"text":"第 {#page} 页  共 {#pages} 页","font":{"family":"Noto Sans CJK SC","size":9},"align":"center"}]}}' AS BLOB)),
    (606, '素材即时库存.grf', '素材即时库存', CAST('{"format":"kvreport","version":1,"title":"素材即时库存","page":{"paper":"A4","orientation":"landscape","margins":{"left":10,"top":12,"right":10,"bottom":12}},"font":{"family":"Noto Sans CJK SC","size":9},"fields":[{"name":"f1","type":1},{"name":"f2","type":1},{"name":"f3","type":1},{"name":"f4","type":1},{"name":"f5","type":1},{"name":"f6","type":1},{"name":"f7","type":1},{"name":"f8","type":1},{"name":"f9","type":1},{"name":"f10","type":1}],"reportHeader":{"height":20,"items":[{"type":"text","x":0,"y":0,"width":277,"height":10,"text":"{#title}","font":{"family":"Noto Sans CJK SC","size":16,"bold":true},"align":"center"},{"type":"text","x":0,"y":12,"width":277,"height":6,"text":"","font":{"family":"Noto Sans CJK SC","size":9}}]},"pageHeader":{"height":0,"items":[]},"detail":{"headerHeight":8,"rowHeight":7,"headerFont":{"family":"Noto Sans CJK SC","size":8,"bold":true},"font":{"family":"Noto Sans CJK SC","size":8},"border":true,"columns":[{"title":"物料代码","field":"f1","width":30.78},{"title":"物料名称","field":"f2","width":41.04},{"title":"型号","field":"f3","width":30.78},{"title":"壁厚","field":"f4","width":20.52},{"title":"仓库","field":"f5","width":30.78},{"title":"色别","field":"f6","width":20.52},{"title":"批号","field":"f7","width":30.78},{"title":"支数","field":"f8","width":20.52,"align":"right"},{"title":"重量","field":"f9","width":20.52,"align":"right"},{"title":"金额","field":"f10","width":30.78,"align":"right"}]},"reportFooter":{"height":10,"items":[{"type":"line","x":0,"y":1,"width":277,"height":0,"lineWidth":0.3},{"type":"text","x":0,"y":3,"width":120,"height":6,"text":"制表人:","font":{"family":"Noto Sans CJK SC","size":9}}]},"pageFooter":{"height":8,"items":[{"type":"text","x":0,"y":1,"width":277,"height":6,"text":"第 {#page} 页  共 {#pages} 页","font":{"family":"Noto Sans CJK SC","size":9},"align":"center"}]}}' AS BLOB)),
    (602, '铝棒即时库存.grf', '铝棒即时库存', CAST('{"format":"kvreport","version":1,"title":"铝棒即时库存","page":{"paper":"A4","orientation":"landscape","margins":{"left":10,"top":12,"right":10,"bottom":12}},"font":{"family":"Noto Sans CJK SC","size":9},"fields":[{"name":"f1","type":1},{"name":"f2","type":1},{"name":"f3","type":1},{"name":"f4","type":1},{"name":"f5","type":1},{"name":"f6","type":1},{"name":"f7","type":1},{"name":"f8","type":1}],"reportHeader":{"height":20,"items":[{"type":"text","x":0,"y":0,"width":277,"height":10,"text":"{#title}","font":{"family":"Noto Sans CJK SC","size":16,"bold":true},"align":"center"},{"type":"text","x":0,"y":12,"width":277,"height":6,"text":"","font":{"family":"Noto Sans CJK SC","size":9}}]},"pageHeader":{"height":0,"items":[]},"detail":{"headerHeight":8,"rowHeight":7,"headerFont":{"family":"Noto Sans CJK SC","size":8,"bold":true},"font":{"family":"Noto Sans CJK SC","size":8},"border":true,"columns":[{"title":"铝棒代码","field":"f1","width":34.62},{"title":"名称","field":"f2","width":46.17},{"title":"规格","field":"f3","width":34.62},{"title":"仓库","field":"f4","width":34.62},{"title":"批号","field":"f5","width":34.62},{"title":"数量 (千克)","field":"f6","width":34.62,"align":"right"},{"title":"单价","field":"f7","width":23.08,"align":"right"},{"title":"金额","field":"f8","width":34.62,"align":"right"}]},"reportFooter":{"height":10,"items":[{"type":"line","x":0,"y":1,"width":277,"height":0,"lineWidth":0.3},{"type":"text","x":0,"y":3,"width":120,"height":6,"text":"制表人:","font":{"family":"Noto Sans CJK SC","size":9}}]},"pageFooter":{"height":8,"items":[{"type":"text","x":0,"y":1,"width":277,"height":6,"text":"第 {#page} 页  共 {#pages} 页","font":{"family":"Noto Sans CJK SC","size":9},"align":"center"}]}}' AS BLOB));
