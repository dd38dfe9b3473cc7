-- Stock report library: the query fields of the current-stock windows (list 3000 on vDBTimeStock,
-- 3001 on vYCLTimeStock; codes and names with their base-data classes, measures as numbers) and
-- their print templates.

INSERT INTO tblFindInfoEntry2 (fTypeId, fEntryId, fFieldName, fTitleName, fNumType, fItemClassId, fNumberName, fIsDefault) VALUES
    (3000, 1, 'fItemIdNumber', '物料代码', 2, 3, 0, 1),
    (3000, 2, 'fItemIdName', '物料名称', 2, 3, 1, 1),
    (3000, 3, 'fmodel', '规格型号', 2, 0, 0, 1),
    (3000, 4, 'fA', '内部编码', 2, 0, 0, 1),
    (3000, 5, 'fStockIdNumber', '仓库代码', 2, 4, 0, 1),
    (3000, 6, 'fstockidname', '仓库名称', 2, 4, 1, 1),
    (3000, 7, 'fstockplaceidNumber', '库位代码', 2, 10, 0, 1),
    (3000, 8, 'fstockplaceidname', '库位名称', 2, 10, 1, 1),
    (3000, 9, 'fBatchno', '批次', 2, 0, 0, 1),
    (3000, 10, 'fsbname', '色别', 2, 11, 1, 1),
    (3000, 11, 'fsfname', '水份', 2, 12, 1, 1),
    (3000, 12, 'fdjname', '等级', 2, 13, 1, 1),
    (3000, 13, 'fqty', '箱数', 1, 0, 0, 1),
    (3000, 14, 'fzs', '片数', 1, 0, 0, 1),
    (3000, 15, 'fweight', '平方', 1, 0, 0, 1),
    (3000, 16, 'famount', '金额', 1, 0, 0, 1),
    (3001, 1, 'fItemIdNumber', '物料代码', 2, 3, 0, 1),
    (3001, 2, 'fItemIdName', '物料名称', 2, 3, 1, 1),
    (3001, 3, 'fmodel', '规格型号', 2, 0, 0, 1),
    (3001, 4, 'fA', '内部编码', 2, 0, 0, 1),
    (3001, 5, 'fStockIdNumber', '仓库代码', 2, 4, 0, 1),
    (3001, 6, 'fstockidname', '仓库名称', 2, 4, 1, 1),
    (3001, 7, 'fstockplaceidNumber', '库位代码', 2, 10, 0, 1),
    (3001, 8, 'fstockplaceidname', '库位名称', 2, 10, 1, 1),
    (3001, 9, 'fBatchno', '批次', 2, 0, 0, 1),
    (3001, 10, 'fUnit', '计量单位', 2, 0, 0, 1),
    (3001, 11, 'fQty2', '数量', 1, 0, 0, 1),
    (3001, 12, 'famount', '金额', 1, 0, 0, 1);

-- Report 60 prints the current stock of finished goods, 61 that of raw materials; each template
-- takes one field f1, f2, ... per visible grid column, the title, and the user in its footer.
INSERT INTO tblReportPrint (finterid, fFileName, fReportName, fcontent) VALUES
    (60, '即时库存.grf', '即时库存', CAST('{"format":"kvreport","version":1,"title":"即时库存","page":{"paper":"A4","orientation":"landscape","margins":{"left":10,"top":12,"right":10,"bottom":12}},"font":{"family":"Noto Sans CJK SC","size":10},"fields":[{"name":"f1","type":1},{"name":"f2","type":1},{"name":"f3","type":1},{"name":"f4","type":1},{"name":"f5","type":1},{"name":"f6","type":1},{"name":"f7","type":1},{"name":"f8","type":1},{"name":"f9","type":1},{"name":"f10","type":1},{"name":"f11","type":5},{"name":"f12","type":5},{"name":"f13","type":5},{"name":"f14","type":1},{"name":"f15","type":6}],"reportHeader":{"height":20,"items":[{"type":"text","x":0,"y":0,"width":277,"height":10,"text":"{#title}","font":{"family":"Noto Sans CJK SC","size":16,"bold":true},"align":"center"},{"type":"text","x":0,"y":12,"width":120,"height":6,"text":"打印日期: {#date}","font":{"family":"Noto Sans CJK SC","size":9}}]},"pageHeader":{"height":0,"items":[]},"detail":{"headerHeight":8,"rowHeight":7,"headerFont":{"family":"Noto Sans CJK SC","size":9,"bold":true},"font":{"family":"Noto Sans CJK SC","size":9},"border":true,"columns":[{"title":"仓库","field":"f1","width":21},{"title":"库位","field":"f2","width":12},{"title":"物料代码","field":"f3","width":20},{"title":"物料名称","field":"f4","width":36},{"title":"规格型号","field":"f5","width":26},{"title":"内部编码","field":"f6","width":15},{"title":"批次","field":"f7","width":11},{"title":"色别","field":"f8","width":11},{"title":"水份","field":"f9","width":10},{"title":"等级","field":"f10","width":10},{"title":"箱数","field":"f11","width":14,"align":"right","format":"#,##0"},{"title":"片数","field":"f12","width":16,"align":"right","format":"#,##0"},{"title":"平方","field":"f13","width":18,"align":"right","format":"#,##0.00"},{"title":"单价","field":"f14","width":18,"align":"right"},{"title":"金额","field":"f15","width":39,"align":"right","format":"#,##0.00"}]},"reportFooter":{"height":10,"items":[{"type":"line","x":0,"y":1,"width":277,"height":0,"lineWidth":0.3},{"type":"text","x":0,"y":3,"width":120,"height":6,"text":"制表人:","font":{"family":"Noto Sans CJK SC","size":9}}]},"pageFooter":{"height":8,"items":[{"type":"text","x":0,"y":1,"width":277,"height":6,"text":"第 {#page} 页  共 {#pages} 页","font":{"family":"Noto Sans CJK SC","size":9},"align":"center"}]}}' AS BLOB)),
    (61, '原材料即时库存.grf', '原材料即时库存', CAST('{"format":"kvreport","version":1,"title":"即时库存","page":{"paper":"A4","orientation":"landscape","margins":{"left":10,"top":12,"right":10,"bottom":12}},"font":{"family":"Noto Sans CJK SC","size":10},"fields":[{"name":"f1","type":1},{"name":"f2","type":1},{"name":"f3","type":1},{"name":"f4","type":1},{"name":"f5","type":1},{"name":"f6","type":1},{"name":"f7","type":1},{"name":"f8","type":1},{"name":"f9","type":5},{"name":"f10","type":1},{"name":"f11","type":6}],"reportHeader":{"height":20,"items":[{"type":"text","x":0,"y":0,"width":277,"height":10,"text":"{#title}","font":{"family":"Noto Sans CJK SC","size":16,"bold":true},"align":"center"},{"type":"text","x":0,"y":12,"width":120,"height":6,"text":"打印日期: {#date}","font":{"family":"Noto Sans CJK SC","size":9}}]},"pageHeader":{"height":0,"items":[]},"detail":{"headerHeight":8,"rowHeight":7,"headerFont":{"family":"Noto Sans CJK SC","size":9,"bold":true},"font":{"family":"Noto Sans CJK SC","size":9},"border":true,"columns":[{"title":"仓库","field":"f1","width":24},{"title":"库位","field":"f2","width":20},{"title":"物料代码","field":"f3","width":26},{"title":"物料名称","field":"f4","width":40},{"title":"规格型号","field":"f5","width":26},{"title":"内部编码","field":"f6","width":20},{"title":"批次","field":"f7","width":18},{"title":"计量单位","field":"f8","width":18},{"title":"数量","field":"f9","width":24,"align":"right","format":"#,##0.##"},{"title":"单价","field":"f10","width":22,"align":"right"},{"title":"金额","field":"f11","width":39,"align":"right","format":"#,##0.00"}]},"reportFooter":{"height":10,"items":[{"type":"line","x":0,"y":1,"width":277,"height":0,"lineWidth":0.3},{"type":"text","x":0,"y":3,"width":120,"height":6,"text":"制表人:","font":{"family":"Noto Sans CJK SC","size":9}}]},"pageFooter":{"height":8,"items":[{"type":"text","x":0,"y":1,"width":277,"height":6,"text":"第 {#page} 页  共 {#pages} 页","font":{"family":"Noto Sans CJK SC","size":9},"align":"center"}]}}' AS BLOB));
