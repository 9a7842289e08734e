SELECT [Orders].[Order ID] AS Id, o.[it]]s] AS "Quoted ""name""", `x` AS Lbl -- a 'comment'
FROM [Orders] o /* block 'comment' */ INNER JOIN [Order Details] d ON (o.[Order ID] = d.[Order ID])
WHERE Id IN (SELECT Id FROM t WHERE Lbl = 'it''s') AND Lbl = 1 AND upper(Lbl) <> 'X'
